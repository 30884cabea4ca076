// Text made fit for XML 1.0, in one place: what a peer sent made safe to
// show as everywhere else (orb/base/orb_wire_text.hpp: control characters
// and octets that are not UTF-8 as \xNN), the two characters that are
// UTF-8 but no XML character (U+FFFE, U+FFFF) as \uFFFE and \uFFFF, and
// the five markup characters as entities.
#pragma once

#include <string>

namespace quorvel::naming::check {

// For element content and for attribute values in double quotes alike.
std::string xmlText(const std::string& text);

}  // namespace quorvel::naming::check
