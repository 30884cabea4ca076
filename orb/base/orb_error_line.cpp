#include "orb/base/orb_error_line.hpp"

#include "orb/base/orb_error.hpp"

namespace quorvel::orb {

std::string orbErrorLine(int32_t number, const std::string& source,
                         const std::string& description) {
    std::string line = "Error " + orbHexText(static_cast<uint32_t>(number)) + " " + source;
    if (!source.empty()) line += ": ";
    line += description;
    return line;
}

}  // namespace quorvel::orb
