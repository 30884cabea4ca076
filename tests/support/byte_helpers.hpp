// Octet strings for tests that compare bytes.
#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace quorvel::test {

using Bytes = std::vector<uint8_t>;

inline constexpr bool kHostLittle = std::endian::native == std::endian::little;

inline Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Octets from pairs of hex digits.
inline Bytes fromHex(const std::string& hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

// The parts one after the other.
inline Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A 32-bit value as the host writes it.
inline Bytes hostUInt32(uint32_t value) {
    Bytes bytes(4);
    for (size_t i = 0; i < 4; ++i) {
        const size_t shift = kHostLittle ? i : 3 - i;
        bytes[i] = static_cast<uint8_t>(value >> (8 * shift));
    }
    return bytes;
}

}  // namespace quorvel::test
