// The security components shown field by field: every association option
// value as its hex number and its option names (the names of
// formatAssociationOptions), every TLS address as host:port.
#include "naming/cli/ior_security_decode.hpp"

#include "naming/cli/command_output.hpp"
#include "orb/base/orb_wire_text.hpp"
#include "orb/giop/orb_ior_security.hpp"

#include <algorithm>
#include <cstdio>

namespace quorvel::naming::cli {

namespace {

constexpr const char* kSslName = "TAG_SSL_SEC_TRANS";
constexpr const char* kMechListName = "TAG_CSI_SEC_MECH_LIST";
constexpr const char* kTlsName = "TAG_TLS_SEC_TRANS";

std::string hex16(uint16_t value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%04x", value);
    return buffer;
}

// An octet sequence in hex, "none" when empty.
std::string octetsText(const std::vector<uint8_t>& octets) {
    return octets.empty() ? "none" : hexOctets(octets);
}

// "0x0066 Integrity, Confidentiality, ..." and {"value": 102, "names": [...]}.
std::string optionsText(uint16_t options) {
    return hex16(options) + " " + orb::formatAssociationOptions(options);
}

nlohmann::json optionsJson(uint16_t options) {
    nlohmann::json names = nlohmann::json::array();
    if (options != 0) {
        const std::string text = orb::formatAssociationOptions(options);
        for (size_t at = 0; at <= text.size();) {
            const size_t end = std::min(text.find(", ", at), text.size());
            names.push_back(text.substr(at, end - at));
            at = end + 2;
        }
    }
    return {{"value", options}, {"names", names}};
}

// target_supports and target_requires of one part, as JSON and as text.
std::string optionPair(uint16_t supports, uint16_t required, nlohmann::json& entry) {
    entry["target_supports"] = optionsJson(supports);
    entry["target_requires"] = optionsJson(required);
    return "target_supports " + optionsText(supports) + "; target_requires " +
           optionsText(required);
}

nlohmann::json addressJson(const orb::IiopEndpoint& address) {
    return {{"host", orb::shownWireText(address.host)}, {"port", address.port}};
}

void showSsl(const orb::SslSecTrans& ssl, nlohmann::json& entry, std::string& text) {
    entry["port"] = ssl.port;
    const std::string options = optionPair(ssl.targetSupports, ssl.targetRequires, entry);
    appendLine(text, std::string("   ") + kSslName + " port " + std::to_string(ssl.port));
    appendLine(text, "     " + options);
}

nlohmann::json transportJson(const orb::CompoundSecMech& mechanism, std::string& text) {
    nlohmann::json transport = {{"tag", mechanism.transportMech.tag}};
    if (!mechanism.tls) {
        transport["length"] = mechanism.transportMech.data.size();
        appendLine(text, "       transport tag " + std::to_string(mechanism.transportMech.tag) +
                             " (" + std::to_string(mechanism.transportMech.data.size()) +
                             " octets)");
        return transport;
    }
    const orb::TlsSecTrans& tls = *mechanism.tls;
    transport["name"] = kTlsName;
    const std::string options = optionPair(tls.targetSupports, tls.targetRequires, transport);
    appendLine(text, std::string("       transport ") + kTlsName);
    appendLine(text, "         " + options);
    nlohmann::json addresses = nlohmann::json::array();
    for (const orb::IiopEndpoint& address : tls.addresses) {
        addresses.push_back(addressJson(address));
        appendLine(text, "         address " + orb::endpointTextOf(address));
    }
    if (tls.addresses.empty()) appendLine(text, "         address none");
    transport["addresses"] = std::move(addresses);
    return transport;
}

nlohmann::json asContextJson(const orb::AsContextSec& as, std::string& text) {
    nlohmann::json entry;
    const std::string options = optionPair(as.targetSupports, as.targetRequires, entry);
    entry["client_authentication_mech"] = hexOctets(as.clientAuthenticationMech);
    entry["target_name"] = hexOctets(as.targetName);
    appendLine(text, "       AS " + options);
    appendLine(text, "         client_authentication_mech " +
                         octetsText(as.clientAuthenticationMech) + "; target_name " +
                         octetsText(as.targetName));
    return entry;
}

nlohmann::json sasContextJson(const orb::SasContextSec& sas, std::string& text) {
    nlohmann::json entry;
    const std::string options = optionPair(sas.targetSupports, sas.targetRequires, entry);
    nlohmann::json naming = nlohmann::json::array();
    std::string namingText;
    for (const std::vector<uint8_t>& oid : sas.supportedNamingMechanisms) {
        naming.push_back(hexOctets(oid));
        namingText += (namingText.empty() ? "" : ", ") + octetsText(oid);
    }
    entry["privilege_authorities"] = sas.privilegeAuthorities.size();
    entry["supported_naming_mechanisms"] = std::move(naming);
    entry["supported_identity_types"] = sas.supportedIdentityTypes;
    char identity[16];
    std::snprintf(identity, sizeof identity, "0x%08x", sas.supportedIdentityTypes);
    appendLine(text, "       SAS " + options);
    appendLine(text,
               "         privilege_authorities " + std::to_string(sas.privilegeAuthorities.size()) +
                   "; supported_naming_mechanisms " + (namingText.empty() ? "none" : namingText) +
                   "; supported_identity_types " + identity);
    return entry;
}

void showMechList(const orb::CsiSecMechList& list, nlohmann::json& entry, std::string& text) {
    entry["stateful"] = list.stateful;
    const size_t count = list.mechanisms.size();
    appendLine(text, std::string("   ") + kMechListName + " stateful " +
                         (list.stateful ? "true" : "false") + ", " + std::to_string(count) +
                         (count == 1 ? " mechanism" : " mechanisms"));
    nlohmann::json mechanisms = nlohmann::json::array();
    for (size_t i = 0; i < count; ++i) {
        const orb::CompoundSecMech& mechanism = list.mechanisms[i];
        nlohmann::json shown;
        shown["target_requires"] = optionsJson(mechanism.targetRequires);
        appendLine(text, "     mechanism " + std::to_string(i + 1) + " target_requires " +
                             optionsText(mechanism.targetRequires));
        shown["transport"] = transportJson(mechanism, text);
        shown["as_context"] = asContextJson(mechanism.asContext, text);
        shown["sas_context"] = sasContextJson(mechanism.sasContext, text);
        mechanisms.push_back(std::move(shown));
    }
    entry["mechanisms"] = std::move(mechanisms);
}

std::string endpointsText(const std::vector<orb::RoutedEndpoint>& endpoints) {
    std::string text;
    for (const orb::RoutedEndpoint& routed : endpoints) {
        text += (text.empty() ? "" : ", ") + orb::endpointTextOf(routed.endpoint);
    }
    return text;
}

}  // namespace

const char* securityComponentName(uint32_t tag) {
    if (tag == orb::kTagSslSecTrans) return kSslName;
    if (tag == orb::kTagCsiSecMechList) return kMechListName;
    return nullptr;
}

bool decodeSecurityComponent(const orb::TaggedComponent& component, nlohmann::json& entry,
                             std::string& text) {
    if (component.tag == orb::kTagSslSecTrans) {
        const orb::SslSecTrans ssl = orb::decodeSslSecTrans(component.data);
        entry["name"] = kSslName;
        showSsl(ssl, entry, text);
        return true;
    }
    if (component.tag == orb::kTagCsiSecMechList) {
        const orb::CsiSecMechList list = orb::decodeCsiSecMechList(component.data);
        entry["name"] = kMechListName;
        showMechList(list, entry, text);
        return true;
    }
    return false;
}

nlohmann::json describeRoute(const orb::ProfileRoute& route, std::string& text) {
    nlohmann::json endpoints = nlohmann::json::array();
    bool anyTls = false;
    for (const orb::RoutedEndpoint& routed : route.endpoints) {
        nlohmann::json shown = addressJson(routed.endpoint);
        shown["tls"] = routed.tls;
        endpoints.push_back(std::move(shown));
        anyTls = anyTls || routed.tls;
    }
    std::string way;
    if (route.tlsRequired) {
        way = route.endpoints.empty() ? "TLS only, no address to call"
                                      : "TLS only to " + endpointsText(route.endpoints);
    } else {
        way = (anyTls ? "TLS to " : "plain IIOP to ") + endpointsText(route.endpoints);
    }
    appendLine(text, "route: " + way + "; " + route.reason);
    return {{"tls_required", route.tlsRequired},
            {"endpoints", std::move(endpoints)},
            {"reason", route.reason}};
}

std::string hexOctets(const std::vector<uint8_t>& octets) {
    static const char* const digits = "0123456789abcdef";
    std::string out;
    for (const uint8_t octet : octets) {
        out += digits[octet >> 4];
        out += digits[octet & 0xf];
    }
    return out;
}

}  // namespace quorvel::naming::cli
