#include "naming/harness/run_names.hpp"

namespace quorvel::naming::harness {

std::string shown(const Components& components) {
    return components.empty() ? "<empty name>" : formatStringName(components);
}

std::string shown(const c_NmNameComponentSeq* name) { return shown(componentsOf(name)); }

}  // namespace quorvel::naming::harness
