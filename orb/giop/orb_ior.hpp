// Interoperable object references: the IOR structure, its IIOP profile and
// the components that the library uses, and the "IOR:" text form.
#pragma once

#include "orb/cdr/orb_stream.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::orb {

inline constexpr uint32_t kTagInternetIop = 0;
inline constexpr uint32_t kTagCodeSets = 1;
inline constexpr uint32_t kTagAlternateIiopAddress = 3;

struct TaggedProfile {
    uint32_t tag = 0;
    std::vector<uint8_t> data;  // the profile's encapsulation, as received
};

struct TaggedComponent {
    uint32_t tag = 0;
    std::vector<uint8_t> data;
};

struct IiopEndpoint {
    std::string host;
    uint16_t port = 0;
    bool operator==(const IiopEndpoint&) const = default;
};

// "host:port" for messages, reports and the log, the host shown as wire
// text (a peer's reference carries it) and bracketed when IPv6.
std::string endpointTextOf(const IiopEndpoint& endpoint);

// The char code sets that a reference offers in TAG_CODE_SETS.
struct CharCodeSets {
    uint32_t native = 0;
    std::vector<uint32_t> conversion;
    bool offers(CharCodeSet codeSet) const;
    // The char code set for requests to a server that offers these, by
    // CORBA's negotiation with UTF-8 as this ORB's native set and
    // ISO-8859-1 as the one it converts to: the server's native set when it
    // is either, else UTF-8, then ISO-8859-1, when the server converts from
    // it; none when the server names neither.
    std::optional<CharCodeSet> transmissionCodeSet() const;
};

struct IiopProfile {
    uint8_t major = 1;
    uint8_t minor = 0;
    IiopEndpoint endpoint;
    std::vector<uint8_t> objectKey;
    std::vector<TaggedComponent> components;  // IIOP 1.1 and later

    // Decoded from the components.
    std::optional<CharCodeSets> charCodeSets() const;
    std::vector<IiopEndpoint> alternateEndpoints() const;
};

struct Ior {
    std::string typeId;
    std::vector<TaggedProfile> profiles;

    bool isNil() const { return typeId.empty() && profiles.empty(); }
    // The first TAG_INTERNET_IOP profile, decoded; none when there is none.
    std::optional<IiopProfile> iiopProfile() const;
    // Index of that profile in profiles, for GIOP 1.2 reference addressing.
    std::optional<size_t> iiopProfileIndex() const;
};

// CDR form, as an IOR travels inside a message. Raises MARSHAL on bad data.
Ior readIor(OrbStream& in);
void writeIor(OrbStream& out, const Ior& ior);

// Profile body encapsulation to and from its fields. decode raises MARSHAL.
IiopProfile decodeIiopProfile(const TaggedProfile& profile);

// A component whose announced length runs past the end of its profile.
struct CutComponent {
    uint32_t tag = 0;
    uint32_t length = 0;  // as announced
    std::string why;
};
struct IiopProfileUpToCut {
    IiopProfile profile;  // the components before the cut one only
    std::optional<CutComponent> cut;
};
// As decodeIiopProfile, for showing a reference: a component that runs
// past the profile ends the components instead of the decode. The ORB
// itself does not use such a profile (decodeIiopProfile raises MARSHAL).
IiopProfileUpToCut decodeIiopProfileUpToCut(const TaggedProfile& profile);
TaggedProfile encodeIiopProfile(const IiopProfile& profile);

// "IOR:" followed by the hex digits of the IOR's encapsulation. Parsing
// accepts either case and raises BAD_PARAM for an odd count of digits,
// other characters or a malformed encapsulation (the description says which).
Ior iorFromString(const std::string& text);
std::string iorToString(const Ior& ior);  // upper-case digits

}  // namespace quorvel::orb
