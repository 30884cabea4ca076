#include "orb/giop/orb_ior_security.hpp"

#include "orb/base/orb_system_exception.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

namespace quorvel::orb {

namespace {

constexpr std::array<AssociationOptionName, 12> kOptionNames{{
    {AssociationOption::kNoProtection, "NoProtection"},
    {AssociationOption::kIntegrity, "Integrity"},
    {AssociationOption::kConfidentiality, "Confidentiality"},
    {AssociationOption::kDetectReplay, "DetectReplay"},
    {AssociationOption::kDetectMisordering, "DetectMisordering"},
    {AssociationOption::kEstablishTrustInTarget, "EstablishTrustInTarget"},
    {AssociationOption::kEstablishTrustInClient, "EstablishTrustInClient"},
    {AssociationOption::kNoDelegation, "NoDelegation"},
    {AssociationOption::kSimpleDelegation, "SimpleDelegation"},
    {AssociationOption::kCompositeDelegation, "CompositeDelegation"},
    {AssociationOption::kIdentityAssertion, "IdentityAssertion"},
    {AssociationOption::kDelegationByClient, "DelegationByClient"},
}};

// A reading stream over component data, behind its byte-order octet.
OrbStream openComponent(const std::vector<uint8_t>& data, const char* what) {
    if (data.empty() || data[0] > 1) {
        throwSystemException(SystemExceptionKind::MARSHAL, OrbMinor::kTruncated,
                             CompletionStatus::No,
                             std::string("the ") + what +
                                 (data.empty() ? " component is empty"
                                               : " component starts with no byte-order octet"));
    }
    return OrbStream(data, data[0] == 1, 1);
}

// A sequence length whose elements (at least minEach octets each) fit.
uint32_t readCount(OrbStream& in, size_t minEach) {
    const uint32_t count = in.readUInt32();
    in.checkCount(count, minEach);
    return count;
}

TlsSecTrans readTlsSecTrans(OrbStream& in) {
    TlsSecTrans tls;
    tls.targetSupports = in.readUShort();
    tls.targetRequires = in.readUShort();
    const uint32_t count = readCount(in, 4 + 1 + 2);  // string length, its zero, the port
    tls.addresses.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        IiopEndpoint address;
        address.host = in.readString();
        address.port = in.readUShort();
        tls.addresses.push_back(std::move(address));
    }
    return tls;
}

AsContextSec readAsContext(OrbStream& in) {
    AsContextSec as;
    as.targetSupports = in.readUShort();
    as.targetRequires = in.readUShort();
    as.clientAuthenticationMech = in.readOctetSeq();
    as.targetName = in.readOctetSeq();
    return as;
}

SasContextSec readSasContext(OrbStream& in) {
    SasContextSec sas;
    sas.targetSupports = in.readUShort();
    sas.targetRequires = in.readUShort();
    const uint32_t authorities = readCount(in, 8);
    for (uint32_t i = 0; i < authorities; ++i) {
        ServiceConfiguration configuration;
        configuration.syntax = in.readUInt32();
        configuration.name = in.readOctetSeq();
        sas.privilegeAuthorities.push_back(std::move(configuration));
    }
    const uint32_t mechanisms = readCount(in, 4);
    for (uint32_t i = 0; i < mechanisms; ++i) {
        sas.supportedNamingMechanisms.push_back(in.readOctetSeq());
    }
    sas.supportedIdentityTypes = in.readUInt32();
    return sas;
}

void addOnce(std::vector<RoutedEndpoint>& endpoints, RoutedEndpoint endpoint) {
    if (std::find(endpoints.begin(), endpoints.end(), endpoint) == endpoints.end()) {
        endpoints.push_back(std::move(endpoint));
    }
}

}  // namespace

std::span<const AssociationOptionName> associationOptionNames() { return kOptionNames; }

std::string formatAssociationOptions(uint16_t options) {
    if (options == 0) return "none";
    std::string text;
    uint16_t named = 0;
    for (const AssociationOptionName& option : kOptionNames) {
        if ((options & option.bit) == 0) continue;
        named = static_cast<uint16_t>(named | option.bit);
        if (!text.empty()) text += ", ";
        text += option.name;
    }
    for (unsigned bit = 1; bit <= 0x8000u; bit <<= 1) {
        if ((options & bit) == 0 || (named & bit) != 0) continue;
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%04x", bit);
        if (!text.empty()) text += ", ";
        text += hex;
    }
    return text;
}

SslSecTrans decodeSslSecTrans(const std::vector<uint8_t>& data) {
    OrbStream in = openComponent(data, "TAG_SSL_SEC_TRANS");
    SslSecTrans ssl;
    ssl.targetSupports = in.readUShort();
    ssl.targetRequires = in.readUShort();
    ssl.port = in.readUShort();
    return ssl;
}

TlsSecTrans decodeTlsSecTrans(const std::vector<uint8_t>& data) {
    OrbStream in = openComponent(data, "TAG_TLS_SEC_TRANS");
    return readTlsSecTrans(in);
}

CsiSecMechList decodeCsiSecMechList(const std::vector<uint8_t>& data) {
    OrbStream in = openComponent(data, "TAG_CSI_SEC_MECH_LIST");
    CsiSecMechList list;
    list.stateful = in.readBoolean();
    // Each mechanism holds at least its options, a tag and six lengths.
    const uint32_t count = readCount(in, 2 + 4 + 4 + 2 * 2 + 2 * 4 + 2 * 2 + 3 * 4);
    for (uint32_t i = 0; i < count; ++i) {
        CompoundSecMech mechanism;
        mechanism.targetRequires = in.readUShort();
        mechanism.transportMech.tag = in.readUInt32();
        mechanism.transportMech.data = in.readOctetSeq();
        if (mechanism.transportMech.tag == kTagTlsSecTrans) {
            mechanism.tls = decodeTlsSecTrans(mechanism.transportMech.data);
        }
        mechanism.asContext = readAsContext(in);
        mechanism.sasContext = readSasContext(in);
        list.mechanisms.push_back(std::move(mechanism));
    }
    return list;
}

TaggedComponent encodeSslSecTrans(const SslSecTrans& ssl) {
    OrbStream out = OrbStream::encapsulation(nullptr, false);
    out.writeUShort(ssl.targetSupports);
    out.writeUShort(ssl.targetRequires);
    out.writeUShort(ssl.port);
    return {kTagSslSecTrans, out.bytes()};
}

bool ProfileSecurity::offersTls() const {
    if (!ssl.empty()) return true;
    if (!mechanisms) return false;
    return std::any_of(mechanisms->mechanisms.begin(), mechanisms->mechanisms.end(),
                       [](const CompoundSecMech& m) { return m.tls.has_value(); });
}

uint16_t ProfileSecurity::transportRequires() const {
    uint16_t required = 0;
    for (const SslSecTrans& component : ssl) {
        required = static_cast<uint16_t>(required | component.targetRequires);
    }
    if (mechanisms) {
        for (const CompoundSecMech& mechanism : mechanisms->mechanisms) {
            if (mechanism.tls)
                required = static_cast<uint16_t>(required | mechanism.tls->targetRequires);
        }
    }
    return required;
}

ProfileSecurity profileSecurity(const IiopProfile& profile) {
    ProfileSecurity security;
    for (const TaggedComponent& component : profile.components) {
        if (component.tag == kTagSslSecTrans) {
            security.ssl.push_back(decodeSslSecTrans(component.data));
        } else if (component.tag == kTagCsiSecMechList && !security.mechanisms) {
            security.mechanisms = decodeCsiSecMechList(component.data);
        }
    }
    return security;
}

ProfileRoute routeProfile(const IiopProfile& profile, bool trustAnchorsGiven) {
    const ProfileSecurity security = profileSecurity(profile);
    ProfileRoute route;
    if (!security.offersTls()) {
        route.reason = "the reference offers no TLS";
        route.endpoints.push_back({profile.endpoint, false});
        for (const IiopEndpoint& alternate : profile.alternateEndpoints()) {
            addOnce(route.endpoints, {alternate, false});
        }
        return route;
    }
    const uint16_t needed =
        static_cast<uint16_t>(security.transportRequires() & AssociationOption::kNeedsTls);
    if (needed != 0) {
        route.tlsRequired = true;
        route.reason = "the reference requires TLS (" + formatAssociationOptions(needed) + ")";
    } else if (profile.endpoint.port == 0) {
        route.tlsRequired = true;
        route.reason = "the reference requires TLS (its IIOP port is 0)";
    } else if (trustAnchorsGiven) {
        route.reason = "the reference offers TLS and trust anchors were given";
    } else {
        route.reason =
            "the reference offers TLS without requiring it and no trust anchors were given";
        route.endpoints.push_back({profile.endpoint, false});
        for (const IiopEndpoint& alternate : profile.alternateEndpoints()) {
            addOnce(route.endpoints, {alternate, false});
        }
        return route;
    }
    for (const SslSecTrans& ssl : security.ssl) {
        if (ssl.port != 0) addOnce(route.endpoints, {{profile.endpoint.host, ssl.port}, true});
    }
    if (security.mechanisms) {
        for (const CompoundSecMech& mechanism : security.mechanisms->mechanisms) {
            if (!mechanism.tls) continue;
            for (const IiopEndpoint& address : mechanism.tls->addresses) {
                addOnce(route.endpoints, {address, true});
            }
        }
    }
    return route;
}

}  // namespace quorvel::orb
