#include "naming/check/xml_text.hpp"

#include <cstdio>

namespace quorvel::naming::check {

namespace {

// The length of the valid UTF-8 sequence of an XML character at text[i];
// 0 when there is none there (a stray octet, an overlong form, a
// surrogate, U+FFFE or U+FFFF, beyond U+10FFFF).
size_t utf8Length(const std::string& text, size_t i) {
    const auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = at(i);
    size_t length = 0;
    unsigned long code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((at(i + k) & 0xC0u) != 0x80u) return 0;
        code = (code << 6) | (at(i + k) & 0x3Fu);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool excluded =
        (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF || code > 0x10FFFF;
    return overlong || excluded ? 0 : length;
}

}  // namespace

std::string xmlText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    char buffer[12];
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            case '\t': out += "&#9;"; break;
            case '\n': out += "&#10;"; break;
            case '\r': out += "&#13;"; break;
            default:
                if (c < 0x20) {
                    std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
                    out += buffer;
                } else {
                    out += static_cast<char>(c);
                }
            }
            ++i;
            continue;
        }
        if (const size_t length = utf8Length(text, i); length > 0) {
            out.append(text, i, length);
            i += length;
            continue;
        }
        // An octet of ISO-8859-1: the character of that number. 0x80 to
        // 0x9F are control characters, which XML 1.0 allows as references.
        std::snprintf(buffer, sizeof buffer, "&#x%X;", c);
        out += buffer;
        ++i;
    }
    return out;
}

}  // namespace quorvel::naming::check
