// The security components of an IIOP profile: TAG_SSL_SEC_TRANS (the SSL
// port and its association options) and TAG_CSI_SEC_MECH_LIST with its
// TAG_TLS_SEC_TRANS transport addresses, their option bits by name, and
// the rule that picks, for one profile, the endpoints a call goes to and
// whether over TLS.
#pragma once

#include "orb/giop/orb_ior.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorvel::orb {

inline constexpr uint32_t kTagSslSecTrans = 20;
inline constexpr uint32_t kTagCsiSecMechList = 33;
inline constexpr uint32_t kTagTlsSecTrans = 36;

// The bits of an AssociationOptions value (an unsigned short).
namespace AssociationOption {
inline constexpr uint16_t kNoProtection = 1;
inline constexpr uint16_t kIntegrity = 2;
inline constexpr uint16_t kConfidentiality = 4;
inline constexpr uint16_t kDetectReplay = 8;
inline constexpr uint16_t kDetectMisordering = 16;
inline constexpr uint16_t kEstablishTrustInTarget = 32;
inline constexpr uint16_t kEstablishTrustInClient = 64;
inline constexpr uint16_t kNoDelegation = 128;
inline constexpr uint16_t kSimpleDelegation = 256;
inline constexpr uint16_t kCompositeDelegation = 512;
inline constexpr uint16_t kIdentityAssertion = 1024;
inline constexpr uint16_t kDelegationByClient = 2048;
// What, required by a reference, only TLS gives.
inline constexpr uint16_t kNeedsTls =
    kIntegrity | kConfidentiality | kEstablishTrustInTarget | kEstablishTrustInClient;
}  // namespace AssociationOption

struct AssociationOptionName {
    uint16_t bit;
    const char* name;  // "Confidentiality"
};

// Every named bit, lowest first.
std::span<const AssociationOptionName> associationOptionNames();
// "Integrity, Confidentiality"; bits without a name as "0x4000"; "none" for 0.
std::string formatAssociationOptions(uint16_t options);

// TAG_SSL_SEC_TRANS: {ushort target_supports; ushort target_requires; ushort port}.
struct SslSecTrans {
    uint16_t targetSupports = 0;
    uint16_t targetRequires = 0;
    uint16_t port = 0;
    bool operator==(const SslSecTrans&) const = default;
};

// TAG_TLS_SEC_TRANS: {target_supports; target_requires; sequence<TransportAddress>}.
struct TlsSecTrans {
    uint16_t targetSupports = 0;
    uint16_t targetRequires = 0;
    std::vector<IiopEndpoint> addresses;  // {string host_name; ushort port}
};

// CSIIOP::AS_ContextSec.
struct AsContextSec {
    uint16_t targetSupports = 0;
    uint16_t targetRequires = 0;
    std::vector<uint8_t> clientAuthenticationMech;  // an encoded OID
    std::vector<uint8_t> targetName;                // a GSS exported name
};

// CSIIOP::ServiceConfiguration.
struct ServiceConfiguration {
    uint32_t syntax = 0;
    std::vector<uint8_t> name;
};

// CSIIOP::SAS_ContextSec.
struct SasContextSec {
    uint16_t targetSupports = 0;
    uint16_t targetRequires = 0;
    std::vector<ServiceConfiguration> privilegeAuthorities;
    std::vector<std::vector<uint8_t>> supportedNamingMechanisms;  // encoded OIDs
    uint32_t supportedIdentityTypes = 0;
};

// CSIIOP::CompoundSecMech; tls is the transport mechanism decoded when it
// is a TAG_TLS_SEC_TRANS.
struct CompoundSecMech {
    uint16_t targetRequires = 0;
    TaggedComponent transportMech;
    std::optional<TlsSecTrans> tls;
    AsContextSec asContext;
    SasContextSec sasContext;
};

// TAG_CSI_SEC_MECH_LIST: CSIIOP::CompoundSecMechList.
struct CsiSecMechList {
    bool stateful = false;
    std::vector<CompoundSecMech> mechanisms;
};

// Component data (an encapsulation) to fields. Raise MARSHAL on bad data,
// the text naming the component.
SslSecTrans decodeSslSecTrans(const std::vector<uint8_t>& data);
TlsSecTrans decodeTlsSecTrans(const std::vector<uint8_t>& data);
CsiSecMechList decodeCsiSecMechList(const std::vector<uint8_t>& data);
// A TAG_SSL_SEC_TRANS component, for references made from ssliop addresses.
TaggedComponent encodeSslSecTrans(const SslSecTrans& ssl);

// The security components of one profile: every TAG_SSL_SEC_TRANS (omniORB
// writes one per SSL endpoint on the profile's host) and the first
// TAG_CSI_SEC_MECH_LIST.
struct ProfileSecurity {
    std::vector<SslSecTrans> ssl;
    std::optional<CsiSecMechList> mechanisms;
    // TLS is offered: an SSL component or a TLS transport mechanism.
    bool offersTls() const;
    // Union of the target_requires of the SSL component and of every TLS
    // transport mechanism.
    uint16_t transportRequires() const;
};
// Raises MARSHAL when a security component is malformed: such a reference
// is not called at all, neither over TLS nor in the clear.
ProfileSecurity profileSecurity(const IiopProfile& profile);

struct RoutedEndpoint {
    IiopEndpoint endpoint;
    bool tls = false;
    bool operator==(const RoutedEndpoint&) const = default;
};

// Which way calls to one profile go, in the order to try.
struct ProfileRoute {
    std::vector<RoutedEndpoint> endpoints;
    bool tlsRequired = false;  // no endpoint is plain, whatever fails
    // Which rule chose: "the reference requires TLS (Confidentiality)",
    // for texts of failures.
    std::string reason;
};

// The rule: when the transport's target_requires has Integrity,
// Confidentiality, EstablishTrustInTarget or EstablishTrustInClient, or
// the IIOP port is 0 while TLS is offered, TLS only: to the SSL ports at
// the profile's host, then the TLS mechanisms' addresses (each once). TLS
// offered but not required: TLS the same way when trust anchors were
// given, else plain IIOP. No TLS offered: plain IIOP to the profile's
// address, then its alternate addresses. TLS required with no TLS address
// gives no endpoint at all (the caller fails, giving the reason). Raises
// MARSHAL as profileSecurity.
ProfileRoute routeProfile(const IiopProfile& profile, bool trustAnchorsGiven);

}  // namespace quorvel::orb
