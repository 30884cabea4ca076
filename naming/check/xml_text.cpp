#include "naming/check/xml_text.hpp"

#include "orb/base/orb_wire_text.hpp"

namespace quorvel::naming::check {

std::string xmlText(const std::string& text) {
    const std::string safe = orb::escapedControlText(text);
    std::string out;
    out.reserve(safe.size());
    for (size_t i = 0; i < safe.size(); ++i) {
        const char c = safe[i];
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            // EF BF BE and EF BF BF: U+FFFE and U+FFFF.
            if (safe.compare(i, 2, "\xEF\xBF") == 0 && i + 2 < safe.size() &&
                (safe[i + 2] == '\xBE' || safe[i + 2] == '\xBF')) {
                out += safe[i + 2] == '\xBE' ? "\\uFFFE" : "\\uFFFF";
                i += 2;
            } else {
                out += c;
            }
        }
    }
    return out;
}

}  // namespace quorvel::naming::check
