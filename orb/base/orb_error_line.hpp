// An error as one line of a report: "Error 0x80040002 source: description",
// the number as orbHexText writes it, the ": " left out with no source.
#pragma once

#include <cstdint>
#include <string>

namespace quorvel::orb {

std::string orbErrorLine(int32_t number, const std::string& source, const std::string& description);

}  // namespace quorvel::orb
