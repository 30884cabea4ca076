// Char data between the program's UTF-8 and the wire code set
// (ISO-8859-1 or UTF-8).
#include "orb/cdr/orb_codeset.hpp"

#include "orb/base/orb_system_exception.hpp"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace quorvel::orb {

namespace {

const char* codeSetName(CharCodeSet codeSet) {
    return codeSet == CharCodeSet::Utf8 ? "UTF-8" : "ISO-8859-1";
}

[[noreturn]] void conversionFailed(CompletionStatus completed, const std::string& detail) {
    throwSystemException(SystemExceptionKind::DATA_CONVERSION, OrbMinor::kCharNotInCodeSet,
                         completed, detail);
}

[[noreturn]] void badUtf8(const char* what, size_t offset, CompletionStatus completed) {
    conversionFailed(completed,
                     std::string(what) + ": invalid UTF-8 at octet " + std::to_string(offset));
}

// Decodes the code point starting at text[i] and moves i behind it; returns
// false for a malformed sequence (overlong, surrogate, beyond U+10FFFF,
// truncated, stray continuation octet).
bool nextCodePoint(std::string_view text, size_t& i, uint32_t& codePoint) {
    const auto lead = static_cast<uint8_t>(text[i]);
    size_t length = 0;
    uint32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        ++i;
        return true;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        minimum = 0x80;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        minimum = 0x800;
        codePoint = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        minimum = 0x10000;
        codePoint = lead & 0x07u;
    } else {
        return false;
    }
    if (text.size() - i < length) {
        return false;
    }
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<uint8_t>(text[i + k]);
        if ((next & 0xC0u) != 0x80u) {
            return false;
        }
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return false;
    }
    i += length;
    return true;
}

std::string codePointName(uint32_t codePoint) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(codePoint));
    return buffer;
}

void validateUtf8(std::string_view text, const char* what, CompletionStatus completed) {
    size_t i = 0;
    uint32_t codePoint = 0;
    while (i < text.size()) {
        const size_t start = i;
        if (!nextCodePoint(text, i, codePoint)) {
            badUtf8(what, start, completed);
        }
    }
}

}  // namespace

std::string encodeChars(const std::string& utf8, CharCodeSet codeSet) {
    // Nothing has gone out yet when encoding fails, hence completed NO.
    if (codeSet == CharCodeSet::Utf8) {
        validateUtf8(utf8, "text to send", CompletionStatus::No);
        return utf8;
    }
    if (isAscii(utf8)) {
        return utf8;
    }
    std::string wire;
    wire.reserve(utf8.size());
    size_t i = 0;
    uint32_t codePoint = 0;
    while (i < utf8.size()) {
        const size_t start = i;
        if (!nextCodePoint(utf8, i, codePoint)) {
            badUtf8("text to send", start, CompletionStatus::No);
        }
        if (codePoint > 0xFF) {
            conversionFailed(CompletionStatus::No, "character " + codePointName(codePoint) +
                                                       " is not in code set " +
                                                       codeSetName(codeSet));
        }
        wire.push_back(static_cast<char>(codePoint));
    }
    return wire;
}

std::string decodeChars(const std::string& wire, CharCodeSet codeSet) {
    return decodeChars(wire.data(), wire.size(), codeSet);
}

std::string decodeChars(const char* wire, size_t size, CharCodeSet codeSet) {
    // The data has arrived, so the call it belongs to has completed. Text
    // in US-ASCII, the usual case, is the same in both code sets and in
    // UTF-8: the result is built once, straight from the wire octets.
    const std::string_view text(wire, size);
    if (isAscii(text)) return std::string(text);
    if (codeSet == CharCodeSet::Utf8) {
        validateUtf8(text, "received text", CompletionStatus::Yes);
        return std::string(text);
    }
    std::string utf8;
    utf8.reserve(size * 2);
    for (const char c : text) {
        const auto octet = static_cast<uint8_t>(c);
        if (octet < 0x80) {
            utf8.push_back(c);
        } else {
            utf8.push_back(static_cast<char>(0xC0u | (octet >> 6)));
            utf8.push_back(static_cast<char>(0x80u | (octet & 0x3Fu)));
        }
    }
    return utf8;
}

bool isAscii(std::string_view text) {
    // Eight octets at a time: no octet of a word has its top bit set.
    constexpr uint64_t kTopBits = 0x8080808080808080u;
    const char* data = text.data();
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, data + i, sizeof word);
        if ((word & kTopBits) != 0) return false;
    }
    for (; i < text.size(); ++i) {
        if (static_cast<uint8_t>(data[i]) >= 0x80) return false;
    }
    return true;
}

}  // namespace quorvel::orb
