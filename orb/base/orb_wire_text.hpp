// Text that came from a peer, made safe to show in an error description, a
// message box or the log: no raw control character, no line break, no
// octet that is not UTF-8, and no unbounded length.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel::orb {

// Wire text longer than this many characters is cut when shown.
inline constexpr size_t kShownWireTextLimit = 256;

// Control characters (C0, DEL, C1) as \xNN of their code, the line and
// paragraph separators U+2028 and U+2029 as \u2028 and \u2029, and each
// octet that is not part of a valid UTF-8 sequence as \xNN; the rest is
// kept. Escaping an escaped text changes nothing.
std::string escapedControlText(std::string_view text);
// The same, added at the end of out.
void appendEscapedControlText(std::string& out, std::string_view text);

// escapedControlText of text; beyond limit characters the text is cut and
// a note of its full length in octets follows.
std::string shownWireText(std::string_view text, size_t limit = kShownWireTextLimit);

// Whether text begins with prefix, ASCII letters compared without case
// ("IOR:", "corbaloc:").
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix);

}  // namespace quorvel::orb
