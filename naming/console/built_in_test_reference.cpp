#include "naming/console/built_in_test_reference.hpp"

#include "orb/cdr/orb_stream.hpp"

#include <cstdio>
#include <vector>

namespace quorvel::naming::console {

std::string builtInTestIor() {
    orb::OrbStream profileBody = orb::OrbStream::encapsulation(nullptr, false);  // big-endian
    profileBody.writeOctet(1);                                                   // IIOP 1.0
    profileBody.writeOctet(0);
    profileBody.writeString(kBuiltInTestHost);
    profileBody.writeUShort(9999);
    const std::string key = "testkey";
    profileBody.writeOctetSeq(std::vector<uint8_t>(key.begin(), key.end()));

    orb::OrbStream ior = orb::OrbStream::encapsulation(nullptr, false);
    ior.writeString("My special object");
    ior.writeULong(1);  // one profile
    ior.writeULong(0);  // TAG_INTERNET_IOP
    ior.writeEncapsulation(profileBody);

    std::string text = "IOR:";
    for (const uint8_t octet : ior.bytes()) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>(octet));
        text += digits;
    }
    return text;
}

}  // namespace quorvel::naming::console
