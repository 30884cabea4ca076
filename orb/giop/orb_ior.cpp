// IORs: the CDR form, the IIOP profile body with its components, and the
// "IOR:" hex text.
#include "orb/giop/orb_ior.hpp"

#include "orb/base/orb_system_exception.hpp"
#include "orb/base/orb_wire_text.hpp"

#include <cstdio>
#include <limits>

namespace quorvel::orb {

namespace {

constexpr std::string_view kIorPrefix = "IOR:";

[[noreturn]] void throwMarshal(uint32_t minor, CompletionStatus completed,
                               const std::string& detail) {
    throwSystemException(SystemExceptionKind::MARSHAL, minor, completed, detail);
}

[[noreturn]] void throwBadIorText(const std::string& detail) {
    throwSystemException(SystemExceptionKind::BAD_PARAM, OrbMinor::kBadUrl, CompletionStatus::No,
                         detail);
}

std::string hexOctet(uint8_t value) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", value);
    return buf;
}

// A reading stream over an encapsulation, positioned behind its byte-order
// octet. Raises MARSHAL when there is no valid byte-order octet.
OrbStream openEncapsulation(const std::vector<uint8_t>& data, const char* what) {
    if (data.empty()) {
        throwMarshal(OrbMinor::kTruncated, CompletionStatus::No, std::string(what) + " is empty");
    }
    if (data[0] > 1) {
        throwMarshal(0, CompletionStatus::No,
                     std::string(what) + " starts with byte-order octet " + hexOctet(data[0]) +
                         " instead of 0 or 1");
    }
    return OrbStream(data, data[0] == 1, 1);
}

// Reads a sequence length and checks that that many elements of at least
// minBytesEach octets can follow, before anything is reserved for them.
// The completion status is that of the stream's own read errors.
uint32_t readCount(OrbStream& in, size_t minBytesEach, const char* what) {
    const uint32_t count = in.readUInt32();
    if (count > in.mostRemaining()) {  // names what was counted; checkCount below is finer
        throwMarshal(OrbMinor::kBadLengthOnWire, CompletionStatus::Yes,
                     std::string(what) + " count " + std::to_string(count) + " is past the data");
    }
    in.checkCount(count, minBytesEach);
    return count;
}

// The detail of a system exception: its description without the leading
// "CORBA System Exception: [id], minor code ..., completed ..." part.
std::string detailOf(const OrbSystemException& e) {
    const std::string description = e.description();
    const size_t completed = description.find(", completed ");
    if (completed == std::string::npos) return description;
    const size_t comma = description.find(", ", completed + 2);
    if (comma == std::string::npos) return description;
    return description.substr(comma + 2);
}

// Runs decode; a MARSHAL from it means "not usable" and gives nothing.
// Components are optional extras: a damaged one must not make the rest of
// the reference unusable.
template <typename Decode>
auto decodeIfWellFormed(Decode decode) -> std::optional<decltype(decode())> {
    try {
        return decode();
    } catch (const OrbSystemException& e) {
        if (e.kind() != SystemExceptionKind::MARSHAL) throw;
        return std::nullopt;
    }
}

struct FoundProfile {
    size_t index;
    IiopProfile profile;
};

std::optional<FoundProfile> findIiopProfile(const std::vector<TaggedProfile>& profiles) {
    for (size_t i = 0; i < profiles.size(); ++i) {
        if (profiles[i].tag != kTagInternetIop) continue;
        auto decoded = decodeIfWellFormed([&] { return decodeIiopProfile(profiles[i]); });
        if (decoded) return FoundProfile{i, std::move(*decoded)};
    }
    return std::nullopt;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string describeChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7f) return std::string("'") + c + "'";
    return hexOctet(u);
}

// cut, when given, takes a component that does not fit the body in
// place of an error, and the components before it are kept.
IiopProfile decodeIiopProfileBody(const std::vector<uint8_t>& data,
                                  std::optional<CutComponent>* cut) {
    OrbStream in = openEncapsulation(data, "the body");
    IiopProfile result;
    result.major = in.readOctet();
    result.minor = in.readOctet();
    if (result.major != 1) {
        throwMarshal(0, CompletionStatus::No,
                     "version " + std::to_string(result.major) + "." +
                         std::to_string(result.minor) + " is not 1.x");
    }
    // Host names are octets; the stream's Latin-1 code set passes them all.
    result.endpoint.host = in.readString();
    result.endpoint.port = in.readUShort();
    result.objectKey = in.readOctetSeq();
    if (result.minor >= 1) {
        const uint32_t count = readCount(in, 8, "component");
        result.components.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            TaggedComponent component;
            component.tag = in.readUInt32();
            if (cut != nullptr && in.mostRemaining() >= 4) {
                const uint32_t length = in.readUInt32();
                const size_t left = in.mostRemaining();
                if (length > left) {
                    *cut = CutComponent{component.tag, length,
                                        "its length " + std::to_string(length) +
                                            " runs past the profile (" + std::to_string(left) +
                                            " octets left)"};
                    break;
                }
                component.data = in.readOctets(length);
            } else {
                component.data = in.readOctetSeq();
            }
            result.components.push_back(std::move(component));
        }
    }
    // Octets after the last field are allowed: some ORBs pad the body.
    return result;
}

}  // namespace

bool CharCodeSets::offers(CharCodeSet codeSet) const {
    const auto wanted = static_cast<uint32_t>(codeSet);
    if (native == wanted) return true;
    for (uint32_t cs : conversion) {
        if (cs == wanted) return true;
    }
    return false;
}

std::optional<CharCodeSet> CharCodeSets::transmissionCodeSet() const {
    for (const CharCodeSet known : {CharCodeSet::Utf8, CharCodeSet::Latin1}) {
        if (native == static_cast<uint32_t>(known)) return known;
    }
    for (const CharCodeSet known : {CharCodeSet::Utf8, CharCodeSet::Latin1}) {
        if (offers(known)) return known;
    }
    return std::nullopt;
}

std::optional<CharCodeSets> IiopProfile::charCodeSets() const {
    for (const TaggedComponent& component : components) {
        if (component.tag != kTagCodeSets) continue;
        // CodeSetComponentInfo starts with ForCharData: the native code set
        // and the conversion code sets; the wchar part that follows is not
        // needed.
        return decodeIfWellFormed([&] {
            OrbStream in = openEncapsulation(component.data, "TAG_CODE_SETS component");
            CharCodeSets sets;
            sets.native = in.readUInt32();
            const uint32_t count = readCount(in, 4, "conversion code set");
            sets.conversion.reserve(count);
            for (uint32_t i = 0; i < count; ++i) sets.conversion.push_back(in.readUInt32());
            return sets;
        });
    }
    return std::nullopt;
}

std::vector<IiopEndpoint> IiopProfile::alternateEndpoints() const {
    std::vector<IiopEndpoint> endpoints;
    for (const TaggedComponent& component : components) {
        if (component.tag != kTagAlternateIiopAddress) continue;
        auto endpoint = decodeIfWellFormed([&] {
            OrbStream in =
                openEncapsulation(component.data, "TAG_ALTERNATE_IIOP_ADDRESS component");
            IiopEndpoint ep;
            ep.host = in.readString();
            ep.port = in.readUShort();
            return ep;
        });
        if (endpoint) endpoints.push_back(std::move(*endpoint));
    }
    return endpoints;
}

std::optional<IiopProfile> Ior::iiopProfile() const {
    auto found = findIiopProfile(profiles);
    if (!found) return std::nullopt;
    return std::move(found->profile);
}

std::optional<size_t> Ior::iiopProfileIndex() const {
    auto found = findIiopProfile(profiles);
    if (!found) return std::nullopt;
    return found->index;
}

Ior readIor(OrbStream& in) {
    Ior ior;
    ior.typeId = in.readString();
    const uint32_t count = readCount(in, 8, "profile");
    ior.profiles.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        TaggedProfile profile;
        profile.tag = in.readUInt32();
        profile.data = in.readOctetSeq();
        ior.profiles.push_back(std::move(profile));
    }
    return ior;
}

void writeIor(OrbStream& out, const Ior& ior) {
    out.writeString(ior.typeId);
    out.writeUInt32(static_cast<uint32_t>(ior.profiles.size()));
    for (const TaggedProfile& profile : ior.profiles) {
        out.writeUInt32(profile.tag);
        out.writeOctetSeq(profile.data);
    }
}

IiopProfile decodeIiopProfile(const TaggedProfile& profile) {
    if (profile.tag != kTagInternetIop) {
        throwMarshal(0, CompletionStatus::No,
                     "profile tag " + std::to_string(profile.tag) + " is not TAG_INTERNET_IOP");
    }
    try {
        return decodeIiopProfileBody(profile.data, nullptr);
    } catch (const OrbSystemException& e) {
        if (e.kind() != SystemExceptionKind::MARSHAL) throw;
        throwMarshal(e.minor(), CompletionStatus::No, "malformed IIOP profile: " + detailOf(e));
    }
}

IiopProfileUpToCut decodeIiopProfileUpToCut(const TaggedProfile& profile) {
    IiopProfileUpToCut result;
    if (profile.tag != kTagInternetIop) return {decodeIiopProfile(profile), std::nullopt};
    try {
        result.profile = decodeIiopProfileBody(profile.data, &result.cut);
    } catch (const OrbSystemException& e) {
        if (e.kind() != SystemExceptionKind::MARSHAL) throw;
        throwMarshal(e.minor(), CompletionStatus::No, "malformed IIOP profile: " + detailOf(e));
    }
    return result;
}

TaggedProfile encodeIiopProfile(const IiopProfile& profile) {
    OrbStream enc = OrbStream::encapsulation();
    enc.writeOctet(profile.major);
    enc.writeOctet(profile.minor);
    enc.writeString(profile.endpoint.host);
    enc.writeUShort(profile.endpoint.port);
    enc.writeOctetSeq(profile.objectKey);
    if (profile.minor >= 1) {
        enc.writeUInt32(static_cast<uint32_t>(profile.components.size()));
        for (const TaggedComponent& component : profile.components) {
            enc.writeUInt32(component.tag);
            enc.writeOctetSeq(component.data);
        }
    }
    return TaggedProfile{kTagInternetIop, enc.bytes()};
}

Ior iorFromString(const std::string& text) {
    if (!startsWithIgnoringCase(text, kIorPrefix)) {
        throwBadIorText("IOR text does not start with \"IOR:\"");
    }
    const std::string_view digits = std::string_view(text).substr(kIorPrefix.size());
    if (digits.empty()) throwBadIorText("IOR text holds no hex digits after \"IOR:\"");
    for (size_t i = 0; i < digits.size(); ++i) {
        if (hexValue(digits[i]) < 0) {
            throwBadIorText("IOR text holds a character that is not a hex digit at position " +
                            std::to_string(i + kIorPrefix.size()) + " (" + describeChar(digits[i]) +
                            ")");
        }
    }
    if (digits.size() % 2 != 0) throwBadIorText("IOR text has an odd number of hex digits");

    std::vector<uint8_t> octets;
    octets.reserve(digits.size() / 2);
    for (size_t i = 0; i < digits.size(); i += 2) {
        octets.push_back(static_cast<uint8_t>(hexValue(digits[i]) * 16 + hexValue(digits[i + 1])));
    }
    if (octets[0] > 1) {
        throwBadIorText("malformed IOR: byte-order octet " + hexOctet(octets[0]) +
                        " is neither 0 nor 1");
    }
    const bool littleEndian = octets[0] == 1;
    OrbStream in(std::move(octets), littleEndian, 1);
    try {
        // Octets after the IOR are ignored: some ORBs pad the text.
        return readIor(in);
    } catch (const OrbSystemException& e) {
        if (e.kind() != SystemExceptionKind::MARSHAL) throw;
        throwBadIorText("malformed IOR: " + detailOf(e));
    }
}

std::string endpointTextOf(const IiopEndpoint& endpoint) {
    const bool v6 = endpoint.host.find(':') != std::string::npos;
    const std::string host = shownWireText(endpoint.host);
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(endpoint.port);
}

std::string iorToString(const Ior& ior) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    OrbStream enc = OrbStream::encapsulation();
    writeIor(enc, ior);
    std::string text(kIorPrefix);
    text.reserve(kIorPrefix.size() + enc.bytes().size() * 2);
    for (uint8_t octet : enc.bytes()) {
        text += kHex[octet >> 4];
        text += kHex[octet & 0x0f];
    }
    return text;
}

}  // namespace quorvel::orb
