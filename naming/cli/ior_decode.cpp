// ior decode: a reference taken apart without the network: type id, each
// profile with its address, key and the components this ORB understands,
// and the corbaloc URL of the reference.
#include "naming/cli/cli_commands.hpp"

#include "naming/cli/ior_security_decode.hpp"

#include "orb/api/orb_object_ref.hpp"
#include "orb/api/orb_url.hpp"
#include "orb/base/orb_error.hpp"
#include "orb/base/orb_globals.hpp"
#include "orb/base/orb_system_exception.hpp"
#include "orb/base/orb_wire_text.hpp"
#include "orb/giop/orb_ior.hpp"
#include "orb/giop/orb_ior_security.hpp"

#include <cstdio>
#include <optional>
#include <utility>

namespace quorvel::naming::cli {

namespace {

constexpr uint32_t kTagOrbType = 0;

std::string hex32(uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08x", value);
    return buffer;
}

struct NamedId {
    uint32_t id;
    const char* name;
};

// Names of the OSF code set registry that references commonly carry.
constexpr NamedId kCodeSets[] = {
    {0x00010020, "ISO-646"},       {0x00010100, "UCS-2 level 1"}, {0x00010101, "UCS-2 level 2"},
    {0x00010102, "UCS-2 level 3"}, {0x00010104, "UCS-4"},         {0x00010109, "UTF-16"},
    {0x05010001, "UTF-8"},
};

// The vendors of TAG_ORB_TYPE, by their OMG-assigned vendor ids.
constexpr NamedId kOrbTypes[] = {
    {0x41545400, "omniORB"}, {0x54414f00, "TAO"}, {0x4a414300, "JacORB"},
    {0x4f4f4300, "ORBacus"}, {0x53554e00, "Sun"},
};

template <size_t N>
const char* nameIn(const NamedId (&table)[N], uint32_t id) {
    for (const NamedId& entry : table) {
        if (entry.id == id) return entry.name;
    }
    return nullptr;
}

std::string codeSetName(uint32_t id) {
    if (const char* name = nameIn(kCodeSets, id)) return name;
    if (id >= 0x00010001 && id <= 0x0001000f) return "ISO-8859-" + std::to_string(id & 0xf);
    return hex32(id);
}

std::string orbTypeName(uint32_t id) {
    const char* name = nameIn(kOrbTypes, id);
    return name ? name : hex32(id);
}

orb::OrbStream encapsulationOf(const std::vector<uint8_t>& data) {
    if (data.empty()) {
        throwSystemException(orb::SystemExceptionKind::MARSHAL, orb::OrbMinor::kTruncated,
                             orb::CompletionStatus::No, "an empty encapsulation");
    }
    const bool little = (data[0] & 1) != 0;
    return orb::OrbStream(data, little, 1);
}

std::vector<uint32_t> readCodeSetList(orb::OrbStream& in) {
    const int32_t count = in.readULong();
    in.checkCount(count, 4);
    std::vector<uint32_t> ids;
    for (int32_t i = 0; i < count; ++i) ids.push_back(in.readUInt32());
    return ids;
}

nlohmann::json codeSetsJson(uint32_t native, const std::vector<uint32_t>& conversion) {
    nlohmann::json names = nlohmann::json::array();
    for (const uint32_t id : conversion) names.push_back(codeSetName(id));
    return {{"native", codeSetName(native)}, {"native_id", hex32(native)}, {"conversion", names}};
}

std::string joined(const nlohmann::json& names) {
    std::string out;
    for (const auto& name : names) out += (out.empty() ? "" : ", ") + name.get<std::string>();
    return out.empty() ? "none" : out;
}

// One component as data and as one or more text lines.
void decodeComponent(const orb::TaggedComponent& component, nlohmann::json& entry,
                     std::string& text) {
    entry["tag"] = component.tag;
    if (component.tag == kTagOrbType) {
        orb::OrbStream in = encapsulationOf(component.data);
        const uint32_t id = in.readUInt32();
        entry["name"] = "TAG_ORB_TYPE";
        entry["orb_type"] = orbTypeName(id);
        entry["orb_type_id"] = hex32(id);
        appendLine(text, "   TAG_ORB_TYPE " + orbTypeName(id) + " (" + hex32(id) + ")");
    } else if (component.tag == orb::kTagCodeSets) {
        orb::OrbStream in = encapsulationOf(component.data);
        const uint32_t charNative = in.readUInt32();
        const std::vector<uint32_t> charConversion = readCodeSetList(in);
        const uint32_t wcharNative = in.readUInt32();
        const std::vector<uint32_t> wcharConversion = readCodeSetList(in);
        entry["name"] = "TAG_CODE_SETS";
        entry["char"] = codeSetsJson(charNative, charConversion);
        entry["wchar"] = codeSetsJson(wcharNative, wcharConversion);
        appendLine(text, "   TAG_CODE_SETS char native " + codeSetName(charNative) +
                             ", conversion " + joined(entry["char"]["conversion"]) +
                             "; wchar native " + codeSetName(wcharNative) + ", conversion " +
                             joined(entry["wchar"]["conversion"]));
    } else if (component.tag == orb::kTagAlternateIiopAddress) {
        orb::OrbStream in = encapsulationOf(component.data);
        const std::string host = orb::shownWireText(in.readString());
        const uint16_t port = in.readUShort();
        entry["name"] = "TAG_ALTERNATE_IIOP_ADDRESS";
        entry["host"] = host;
        entry["port"] = port;
        appendLine(text, "   TAG_ALTERNATE_IIOP_ADDRESS " + host + " " + std::to_string(port));
    } else if (!decodeSecurityComponent(component, entry, text)) {
        entry["length"] = component.data.size();
        appendLine(text, "   tag " + hex32(component.tag) + " (" +
                             std::to_string(component.data.size()) + " octets)");
    }
}

const char* componentName(uint32_t tag) {
    if (tag == kTagOrbType) return "TAG_ORB_TYPE";
    if (tag == orb::kTagCodeSets) return "TAG_CODE_SETS";
    if (tag == orb::kTagAlternateIiopAddress) return "TAG_ALTERNATE_IIOP_ADDRESS";
    return securityComponentName(tag);
}

// The description of the error being handled. Call it in a catch block.
std::string pendingDescription() {
    try {
        orb::OrbGlobals::instance().reraise("ior decode", "");
    } catch (const orb::OrbError& e) {
        return e.description();
    }
}

// A component marked malformed: the JSON entry and the text line.
nlohmann::json malformedEntry(uint32_t tag, size_t length, const std::string& why,
                              std::string& text) {
    const char* name = componentName(tag);
    nlohmann::json marked = {{"tag", tag}, {"length", length}, {"malformed", why}};
    if (name) marked["name"] = name;
    appendLine(text, "   " + (name ? std::string(name) : "tag " + hex32(tag)) + " malformed (" +
                         std::to_string(length) + " octets): " + why);
    return marked;
}

// A component that does not decode is shown as malformed, with why; the
// other components and profiles are shown all the same.
nlohmann::json componentEntry(const orb::TaggedComponent& component, std::string& text) {
    nlohmann::json entry;
    std::string lines;
    try {
        decodeComponent(component, entry, lines);
        text += lines;
        return entry;
    } catch (...) {
        return malformedEntry(component.tag, component.data.size(), pendingDescription(), text);
    }
}

nlohmann::json decodeProfile(const orb::TaggedProfile& profile, size_t number, std::string& text) {
    nlohmann::json entry;
    entry["tag"] = profile.tag;
    const std::string heading = std::to_string(number) + ". ";
    if (profile.tag != orb::kTagInternetIop) {
        entry["length"] = profile.data.size();
        appendLine(text, heading + "tag " + hex32(profile.tag) + " (" +
                             std::to_string(profile.data.size()) + " octets)");
        return entry;
    }
    const orb::IiopProfileUpToCut decoded = orb::decodeIiopProfileUpToCut(profile);
    const orb::IiopProfile& iiop = decoded.profile;
    const std::string version = std::to_string(iiop.major) + "." + std::to_string(iiop.minor);
    entry["iiop_version"] = version;
    const std::string host = orb::shownWireText(iiop.endpoint.host);
    entry["host"] = host;
    entry["port"] = iiop.endpoint.port;
    entry["object_key"] = orb::escapeUrlOctets(iiop.objectKey);
    entry["object_key_hex"] = hexOctets(iiop.objectKey);
    appendLine(text,
               heading + "IIOP " + version + " " + host + " " + std::to_string(iiop.endpoint.port));
    appendLine(text, "   key " + orb::escapeUrlOctets(iiop.objectKey));
    appendLine(text, "   key hex " + hexOctets(iiop.objectKey));
    nlohmann::json components = nlohmann::json::array();
    for (const orb::TaggedComponent& component : iiop.components) {
        components.push_back(componentEntry(component, text));
    }
    // One whose length runs past the profile ends them, shown with the
    // length it announced.
    if (const auto& cut = decoded.cut) {
        components.push_back(malformedEntry(cut->tag, cut->length, cut->why, text));
    }
    entry["components"] = std::move(components);
    return entry;
}

// The way calls to the profile go, shown; none when a security component
// does not decode (such a reference is not called at all).
std::optional<orb::ProfileRoute> showRoute(const orb::IiopProfile& iiop, CommandOutput& out) {
    std::optional<orb::ProfileRoute> route;
    try {
        route = orb::routeProfile(iiop, false);
    } catch (...) {
        const std::string why = pendingDescription();
        out.data["route"] = {{"malformed", why}};
        appendLine(out.text, "route: none, a security component is malformed: " + why);
        return std::nullopt;
    }
    out.data["route"] = describeRoute(*route, out.text);
    return route;
}

// The corbaloc URL that goes where calls go: the ssliop addresses of a
// route that is TLS only, else the profile's IIOP address. Empty when
// there is no such address.
std::string corbalocOf(const orb::IiopProfile& iiop, const orb::ProfileRoute& route) {
    std::vector<orb::CorbalocAddress> addresses;
    auto add = [&](const orb::IiopEndpoint& endpoint, bool tls) {
        orb::CorbalocAddress address;
        address.major = iiop.major;
        address.minor = iiop.minor;
        address.host = endpoint.host;
        address.port = endpoint.port;
        address.tls = tls;
        addresses.push_back(std::move(address));
    };
    if (route.tlsRequired) {
        for (const orb::RoutedEndpoint& routed : route.endpoints) add(routed.endpoint, true);
    } else {
        add(iiop.endpoint, false);
    }
    if (addresses.empty()) return "";
    std::string url = "corbaloc:";
    for (size_t i = 0; i < addresses.size(); ++i) {
        url += (i == 0 ? "" : ",") + orb::formatCorbalocAddress(addresses[i]);
    }
    return url + "/" + orb::escapeUrlOctets(iiop.objectKey);
}

void showCorbaloc(const std::optional<orb::IiopProfile>& iiop, CommandOutput& out) {
    out.quiet.emplace();
    out.data["corbaloc"] = nullptr;
    if (!iiop) {
        out.data["route"] = nullptr;
        appendLine(out.text, "route: none (no IIOP profile)");
        appendLine(out.text, "corbaloc none (no IIOP profile)");
        return;
    }
    const std::optional<orb::ProfileRoute> route = showRoute(*iiop, out);
    if (!route) {
        appendLine(out.text, "corbaloc none (the reference is not called)");
        return;
    }
    std::string url;
    try {
        url = corbalocOf(*iiop, *route);
    } catch (...) {
        appendLine(out.text, "corbaloc none (" + pendingDescription() + ")");
        return;
    }
    if (url.empty()) {
        appendLine(out.text, "corbaloc none (no TLS address)");
        return;
    }
    out.data["corbaloc"] = url;
    appendLine(out.text, "corbaloc " + url);
    appendLine(*out.quiet, url);
}

}  // namespace

CommandOutput iorDecodeCommand(const std::string& reference) {
    orb::Ior ior;
    CommandOutput out;
    if (orb::startsWithIgnoringCase(reference, "IOR:")) {
        ior = orb::iorFromString(reference);
    } else if (orb::startsWithIgnoringCase(reference, "corbaloc:")) {
        ior = orb::OrbObjectRef::fromCorbaloc(nullptr, orb::parseCorbaloc(reference))->toIor();
    } else if (orb::startsWithIgnoringCase(reference, "corbaname:")) {
        const orb::CorbanameUrl url = orb::parseCorbaname(reference);
        ior = orb::OrbObjectRef::fromCorbaloc(nullptr, url.context)->toIor();
        out.data["string_name"] = url.stringName;
    } else {
        throwSystemException(orb::SystemExceptionKind::BAD_PARAM, orb::OrbMinor::kBadUrl,
                             orb::CompletionStatus::No,
                             "not an IOR, corbaloc or corbaname text: \"" + reference + "\"");
    }
    out.data["type_id"] = ior.typeId;
    appendLine(out.text, "Type ID: \"" + ior.typeId + "\"");
    if (out.data.contains("string_name")) {
        appendLine(out.text, "String name: \"" + out.data["string_name"].get<std::string>() + "\"");
    }
    appendLine(out.text, "Profiles:");
    nlohmann::json profiles = nlohmann::json::array();
    for (size_t i = 0; i < ior.profiles.size(); ++i) {
        profiles.push_back(decodeProfile(ior.profiles[i], i + 1, out.text));
    }
    out.data["profiles"] = std::move(profiles);
    showCorbaloc(ior.iiopProfile(), out);
    return out;
}

}  // namespace quorvel::naming::cli
