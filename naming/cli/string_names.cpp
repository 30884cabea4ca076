#include "naming/cli/string_names.hpp"

#include "naming/types/nm_name_component_seq.hpp"

namespace quorvel::naming::cli {

std::shared_ptr<c_NmNameComponentSeq> toNameSeq(const std::string& text) {
    return nameOf(parseStringName(text));
}

}  // namespace quorvel::naming::cli
