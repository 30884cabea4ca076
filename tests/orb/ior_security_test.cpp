// The security components of references (TAG_SSL_SEC_TRANS,
// TAG_CSI_SEC_MECH_LIST with TAG_TLS_SEC_TRANS), on references omniNames
// wrote when serving TLS and on hand-made bytes, and the rule that picks
// TLS or plain IIOP for a profile.
#include "tests/support/byte_helpers.hpp"
#include "tests/support/expect_error.hpp"
#include "tests/support/omninames_tls_iors.hpp"
#include "tests/support/security_components.hpp"

#include "orb/base/orb_system_exception.hpp"
#include "orb/giop/orb_ior.hpp"
#include "orb/giop/orb_ior_security.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace quorvel::orb;
using namespace quorvel::test;

namespace {

namespace Opt = AssociationOption;

IiopProfile profileOf(const std::string& ior) {
    const auto profile = iorFromString(ior).iiopProfile();
    EXPECT_TRUE(profile);
    return profile.value_or(IiopProfile{});
}

TEST(IorSecurityTest, OmniNamesReferencesDecodeFieldByField) {
    const ProfileSecurity sslOnly = profileSecurity(profileOf(kOmniNamesSslOnlyIor));
    ASSERT_EQ(sslOnly.ssl.size(), 1u);
    EXPECT_EQ(sslOnly.ssl[0], (SslSecTrans{0x66, 0x66, 29322}));
    EXPECT_FALSE(sslOnly.mechanisms);

    const ProfileSecurity sslAndTcp = profileSecurity(profileOf(kOmniNamesSslAndTcpIor));
    ASSERT_EQ(sslAndTcp.ssl.size(), 2u);
    EXPECT_EQ(sslAndTcp.ssl[0].port, 29332);
    EXPECT_EQ(sslAndTcp.ssl[1].port, 29333);

    const ProfileSecurity twoHosts = profileSecurity(profileOf(kOmniNamesTwoHostIor));
    ASSERT_TRUE(twoHosts.mechanisms);
    EXPECT_FALSE(twoHosts.mechanisms->stateful);
    ASSERT_EQ(twoHosts.mechanisms->mechanisms.size(), 1u);
    const CompoundSecMech& mechanism = twoHosts.mechanisms->mechanisms[0];
    EXPECT_EQ(mechanism.targetRequires, 0x66);
    EXPECT_EQ(mechanism.transportMech.tag, kTagTlsSecTrans);
    ASSERT_TRUE(mechanism.tls);
    EXPECT_EQ(mechanism.tls->targetSupports, 0x66);
    EXPECT_EQ(mechanism.tls->targetRequires, 0x66);
    EXPECT_EQ(mechanism.tls->addresses,
              (std::vector<IiopEndpoint>{{"127.0.0.1", 29352}, {"localhost", 29353}}));
    EXPECT_EQ(mechanism.asContext.targetSupports, 0);
    EXPECT_TRUE(mechanism.asContext.clientAuthenticationMech.empty());
    EXPECT_EQ(mechanism.sasContext.supportedIdentityTypes, 0u);
}

TEST(IorSecurityTest, OptionBitsAreNamedFromOneTable) {
    const struct {
        uint16_t options;
        const char* text;
    } rows[] = {
        {0, "none"},
        {0x66, "Integrity, Confidentiality, EstablishTrustInTarget, EstablishTrustInClient"},
        {Opt::kNoProtection | Opt::kDelegationByClient, "NoProtection, DelegationByClient"},
        {Opt::kDetectReplay | Opt::kDetectMisordering, "DetectReplay, DetectMisordering"},
        {Opt::kNoDelegation | Opt::kSimpleDelegation | Opt::kCompositeDelegation |
             Opt::kIdentityAssertion,
         "NoDelegation, SimpleDelegation, CompositeDelegation, IdentityAssertion"},
        {0x4000, "0x4000"},
        {Opt::kIntegrity | 0x8000, "Integrity, 0x8000"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(formatAssociationOptions(row.options), row.text) << row.options;
    }
    uint16_t all = 0;
    for (const AssociationOptionName& option : associationOptionNames()) {
        EXPECT_EQ(option.bit & all, 0) << option.name << " shares a bit";
        all = static_cast<uint16_t>(all | option.bit);
    }
    EXPECT_EQ(all, 0x0fff);
}

TEST(IorSecurityTest, HandMadeComponentsDecodeInEitherByteOrder) {
    for (const bool little : {false, true}) {
        SCOPED_TRACE(little ? "little-endian" : "big-endian");
        const Bytes ssl = encapsulated(little, [](OrbStream& out) {
            out.writeUShort(0x66);
            out.writeUShort(0x04);
            out.writeUShort(40001);
        });
        EXPECT_EQ(decodeSslSecTrans(ssl), (SslSecTrans{0x66, 0x04, 40001}));
        const std::vector<IiopEndpoint> addresses{{"a.example", 1}, {"::1", 65535}};
        const CsiSecMechList list = decodeCsiSecMechList(mechList(
            little, {{kTagTlsSecTrans, tlsSecTrans(little, 6, 2, addresses)}, {99, {1, 2, 3}}}));
        ASSERT_EQ(list.mechanisms.size(), 2u);
        ASSERT_TRUE(list.mechanisms[0].tls);
        EXPECT_EQ(list.mechanisms[0].tls->addresses, addresses);
        EXPECT_EQ(list.mechanisms[0].tls->targetRequires, 2);
        EXPECT_FALSE(list.mechanisms[1].tls);
        EXPECT_EQ(list.mechanisms[1].transportMech.data, (Bytes{1, 2, 3}));
    }
    EXPECT_EQ(decodeSslSecTrans(encodeSslSecTrans({1, 2, 3}).data), (SslSecTrans{1, 2, 3}));
    EXPECT_EQ(encodeSslSecTrans({}).tag, kTagSslSecTrans);
}

TEST(IorSecurityTest, MalformedComponentsRaiseMarshalAndAreNeverRoutedPlain) {
    const Bytes goodTls = tlsSecTrans(false, 0x66, 0x66, {{"h", 1}});
    Bytes cutTls = goodTls;
    cutTls.resize(cutTls.size() - 1);
    Bytes hugeCount = mechList(false, {});
    hugeCount[4] = 0x7f;  // the mechanism count, big-endian, behind the boolean's padding
    const struct {
        const char* name;
        uint32_t tag;
        Bytes data;
        const char* part;
    } rows[] = {
        {"empty SSL component", kTagSslSecTrans, {}, "TAG_SSL_SEC_TRANS component is empty"},
        {"bad byte order", kTagSslSecTrans, {7, 0, 1, 0, 2, 0, 3}, "byte-order"},
        {"SSL component without its port", kTagSslSecTrans, {0, 0, 0x66, 0, 0x66}, ""},
        {"mechanism count past the data", kTagCsiSecMechList, hugeCount, "count"},
        {"TLS addresses cut short", kTagCsiSecMechList,
         mechList(false, {{kTagTlsSecTrans, cutTls}}), ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        IiopProfile profile;
        profile.endpoint = {"127.0.0.1", 2809};
        profile.components.push_back({row.tag, row.data});
        const auto error = errorOf([&] { routeProfile(profile, false); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), SystemExceptionKind::MARSHAL) << error->what();
        EXPECT_NE(std::string(error->what()).find(row.part), std::string::npos) << error->what();
    }
}

TaggedComponent ssl(uint16_t required, uint16_t port, uint16_t supports = 0x66) {
    return encodeSslSecTrans({supports, required, port});
}

TaggedComponent alternate(const IiopEndpoint& endpoint) {
    return {kTagAlternateIiopAddress, encapsulated(false, [&](OrbStream& out) {
                out.writeString(endpoint.host);
                out.writeUShort(endpoint.port);
            })};
}

TEST(IorSecurityTest, RouteFollowsWhatTheReferenceRequiresAndWhatTheUserGave) {
    const IiopEndpoint plain{"h", 2809};
    const RoutedEndpoint tls{{"h", 2810}, true};
    const TaggedComponent twoTls = {
        kTagCsiSecMechList,
        mechList(true, {{kTagTlsSecTrans,
                         tlsSecTrans(true, 0x66, 0x66, {{"h", 2810}, {"other", 2811}})}})};
    const struct {
        const char* name;
        uint16_t port;
        std::vector<TaggedComponent> components;
        bool anchors;
        std::vector<RoutedEndpoint> endpoints;
        bool required;
        const char* reason;
    } rows[] = {
        {"no TLS component", 2809, {}, true, {{plain, false}}, false, "offers no TLS"},
        {"plain with an alternate address",
         2809,
         {alternate({"alt", 1})},
         false,
         {{plain, false}, {{"alt", 1}, false}},
         false,
         "offers no TLS"},
        {"Confidentiality required, IIOP port open",
         2809,
         {ssl(Opt::kConfidentiality, 2810)},
         false,
         {tls},
         true,
         "the reference requires TLS (Confidentiality)"},
        {"Integrity and DetectReplay required",
         2809,
         {ssl(Opt::kIntegrity | Opt::kDetectReplay, 2810)},
         false,
         {tls},
         true,
         "requires TLS (Integrity)"},
        {"EstablishTrustInTarget required",
         2809,
         {ssl(Opt::kEstablishTrustInTarget, 2810)},
         false,
         {tls},
         true,
         "(EstablishTrustInTarget)"},
        {"EstablishTrustInClient required",
         2809,
         {ssl(Opt::kEstablishTrustInClient, 2810)},
         false,
         {tls},
         true,
         "(EstablishTrustInClient)"},
        {"nothing required, IIOP port 0",
         0,
         {ssl(0, 2810)},
         false,
         {tls},
         true,
         "the reference requires TLS (its IIOP port is 0)"},
        {"offered, trust anchors given",
         2809,
         {ssl(0, 2810)},
         true,
         {tls},
         false,
         "offers TLS and trust anchors were given"},
        {"offered, no trust anchors",
         2809,
         {ssl(0, 2810)},
         false,
         {{plain, false}},
         false,
         "no trust anchors were given"},
        {"only DetectReplay and NoDelegation required",
         2809,
         {ssl(Opt::kDetectReplay | Opt::kNoDelegation, 2810)},
         false,
         {{plain, false}},
         false,
         "without requiring it"},
        {"SSL port, then the mechanism's addresses once each",
         0,
         {ssl(0x66, 2810), twoTls},
         false,
         {tls, {{"other", 2811}, true}},
         true,
         "requires TLS"},
        {"mechanism list only",
         0,
         {twoTls},
         false,
         {tls, {{"other", 2811}, true}},
         true,
         "requires TLS"},
        {"required with no TLS address",
         2809,
         {ssl(Opt::kConfidentiality, 0)},
         true,
         {},
         true,
         "requires TLS (Confidentiality)"},
        {"two SSL ports",
         0,
         {ssl(0x66, 2810), ssl(0x66, 2812)},
         false,
         {tls, {{"h", 2812}, true}},
         true,
         "requires TLS"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        IiopProfile profile;
        profile.endpoint = {"h", row.port};
        profile.components = row.components;
        const ProfileRoute route = routeProfile(profile, row.anchors);
        EXPECT_EQ(route.endpoints, row.endpoints);
        EXPECT_EQ(route.tlsRequired, row.required);
        EXPECT_NE(route.reason.find(row.reason), std::string::npos) << route.reason;
    }
}

TEST(IorSecurityTest, OmniNamesReferencesRouteToTheirSslPorts) {
    const ProfileRoute sslOnly = routeProfile(profileOf(kOmniNamesSslOnlyIor), false);
    EXPECT_EQ(sslOnly.endpoints, (std::vector<RoutedEndpoint>{{{"127.0.0.1", 29322}, true}}));
    EXPECT_EQ(sslOnly.reason,
              "the reference requires TLS (Integrity, Confidentiality, EstablishTrustInTarget, "
              "EstablishTrustInClient)");
    // The TCP port is open, but the reference requires TLS: never plain.
    const ProfileRoute sslAndTcp = routeProfile(profileOf(kOmniNamesSslAndTcpIor), false);
    EXPECT_EQ(sslAndTcp.endpoints, (std::vector<RoutedEndpoint>{{{"127.0.0.1", 29332}, true},
                                                                {{"127.0.0.1", 29333}, true}}));
    const ProfileRoute twoHosts = routeProfile(profileOf(kOmniNamesTwoHostIor), false);
    EXPECT_EQ(twoHosts.endpoints, (std::vector<RoutedEndpoint>{{{"127.0.0.1", 29352}, true},
                                                               {{"localhost", 29353}, true}}));
}

}  // namespace
