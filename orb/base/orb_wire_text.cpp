#include "orb/base/orb_wire_text.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace quorvel::orb {

namespace {

// Length of the valid UTF-8 sequence at text[i], 0 when there is none.
size_t utf8SequenceLength(std::string_view text, size_t i) {
    const auto octet = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = octet(i);
    if (lead < 0x80) return 1;
    size_t length = 0;
    uint32_t code = 0;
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
        if ((octet(i + k) & 0xC0u) != 0x80u) return 0;
        code = (code << 6) | (octet(i + k) & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    return length;
}

// The code point of a valid sequence of length 1 or 2 (enough to find the
// C0 and C1 controls), else 0xFFFFFFFF.
uint32_t shortCodePoint(std::string_view text, size_t i, size_t length) {
    const auto lead = static_cast<uint8_t>(text[i]);
    if (length == 1) return lead;
    if (length == 2) return ((lead & 0x1Fu) << 6) | (static_cast<uint8_t>(text[i + 1]) & 0x3Fu);
    return 0xFFFFFFFFu;
}

void appendHex(std::string& out, uint32_t value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\x%02X", static_cast<unsigned>(value & 0xFFu));
    out += buffer;
}

// Escapes text into out, at most limit characters; gives the offset at
// which it stopped. Runs of characters kept as they are go in at once.
size_t escapeInto(std::string& out, std::string_view text, size_t limit) {
    size_t i = 0;
    size_t kept = 0;  // where the run of kept characters began
    size_t characters = 0;
    const auto flush = [&] { out.append(text.substr(kept, i - kept)); };
    while (i < text.size() && characters < limit) {
        ++characters;
        const auto lead = static_cast<uint8_t>(text[i]);
        if (lead >= 0x20 && lead < 0x7F) {
            ++i;
            continue;
        }
        const size_t length = utf8SequenceLength(text, i);
        if (length == 0) {
            flush();
            appendHex(out, lead);
            kept = ++i;
            continue;
        }
        const uint32_t code = shortCodePoint(text, i, length);
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
            flush();
            appendHex(out, code);
            kept = i + length;
        } else if (length == 3 && text.substr(i, 2) == "\xE2\x80" &&
                   (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
            flush();
            out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            kept = i + length;
        }
        i += length;
    }
    flush();
    return i;
}

}  // namespace

std::string escapedControlText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    escapeInto(out, text, text.size());
    return out;
}

void appendEscapedControlText(std::string& out, std::string_view text) {
    escapeInto(out, text, text.size());
}

std::string shownWireText(std::string_view text, size_t limit) {
    std::string out;
    out.reserve(std::min(text.size(), limit) + 32);
    const size_t stopped = escapeInto(out, text, limit);
    if (stopped < text.size()) {
        out += "... (cut, " + std::to_string(text.size()) + " octets in all)";
    }
    return out;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (lower(text[i]) != lower(prefix[i])) return false;
    }
    return true;
}

}  // namespace quorvel::orb
