// Conversion of char data between the UTF-8 text of the program and the
// code set negotiated for the wire.
#pragma once

#include "orb/cdr/orb_stream.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel::orb {

// UTF-8 text to wire octets (without the terminating zero). Raises
// DATA_CONVERSION, naming the character, when the code set cannot hold a
// character or the text is not valid UTF-8.
std::string encodeChars(const std::string& utf8, CharCodeSet codeSet);

// Wire octets to UTF-8 text. Raises DATA_CONVERSION when UTF-8 data is not
// valid UTF-8.
std::string decodeChars(const std::string& wire, CharCodeSet codeSet);
std::string decodeChars(const char* wire, size_t size, CharCodeSet codeSet);

// True when every octet is below 0x80.
bool isAscii(std::string_view text);

}  // namespace quorvel::orb
