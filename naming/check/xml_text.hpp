// Text made fit for XML 1.0, in one place: the five markup characters as
// entities, valid UTF-8 kept, any other octet taken as ISO-8859-1 (the
// code set of CosNaming names on the wire) and written as its character
// reference, and the control characters XML 1.0 cannot hold at all (even
// as a reference) written as a visible \xNN.
#pragma once

#include <string>

namespace quorvel::naming::check {

// For element content and for attribute values in double quotes alike.
std::string xmlText(const std::string& text);

}  // namespace quorvel::naming::check
