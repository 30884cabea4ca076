// ior decode as a library: every profile and component of a reference
// built here, and the references that URLs stand for.
#include "naming/cli/cli_commands.hpp"
#include "orb/cdr/orb_stream.hpp"
#include "orb/giop/orb_ior.hpp"
#include "orb/giop/orb_ior_security.hpp"
#include "tests/support/expect_error.hpp"
#include "tests/support/omninames_tls_iors.hpp"

#include <gtest/gtest.h>

using namespace quorvel::orb;
using namespace quorvel::naming::cli;
using namespace quorvel::test;

namespace {

TaggedComponent component(uint32_t tag, const std::function<void(OrbStream&)>& write,
                          bool little = false) {
    OrbStream out = OrbStream::encapsulation(nullptr, little);
    write(out);
    return {tag, out.bytes()};
}

TaggedComponent sslComponent(uint16_t supports, uint16_t required, uint16_t port,
                             bool little = false) {
    return component(
        kTagSslSecTrans,
        [&](OrbStream& out) {
            out.writeUShort(supports);
            out.writeUShort(required);
            out.writeUShort(port);
        },
        little);
}

TaggedComponent tlsTransport(uint16_t supports, uint16_t required,
                             const std::vector<IiopEndpoint>& addresses, bool little = false) {
    return component(
        kTagTlsSecTrans,
        [&](OrbStream& out) {
            out.writeUShort(supports);
            out.writeUShort(required);
            out.writeUInt32(static_cast<uint32_t>(addresses.size()));
            for (const IiopEndpoint& address : addresses) {
                // The host's octets as a peer sends them, whatever they are.
                std::vector<uint8_t> host(address.host.begin(), address.host.end());
                host.push_back(0);
                out.writeOctetSeq(host);
                out.writeUShort(address.port);
            }
        },
        little);
}

// A TLS transport of the one address h:1 that announces count addresses;
// cut before the port when not withPort.
TaggedComponent oneAddressTransport(uint32_t count, bool withPort) {
    return component(kTagTlsSecTrans, [&](OrbStream& out) {
        out.writeUShort(0x66);
        out.writeUShort(0x66);
        out.writeUInt32(count);
        out.writeString("h");
        if (withPort) out.writeUShort(1);
    });
}

// A CompoundSecMech with empty AS and SAS contexts.
void writeMechanism(OrbStream& out, uint16_t required, const TaggedComponent& transport) {
    out.writeUShort(required);
    out.writeUInt32(transport.tag);
    out.writeOctetSeq(transport.data);
    for (int context = 0; context < 2; ++context) {
        out.writeUShort(0);
        out.writeUShort(0);
        out.writeUInt32(0);
        out.writeUInt32(0);
    }
    out.writeUInt32(0);  // SAS: supported_identity_types
}

TaggedComponent mechList(bool stateful, const std::vector<TaggedComponent>& transports) {
    return component(kTagCsiSecMechList, [&](OrbStream& out) {
        out.writeBoolean(stateful);
        out.writeUInt32(static_cast<uint32_t>(transports.size()));
        for (const TaggedComponent& transport : transports) writeMechanism(out, 0x66, transport);
    });
}

TEST(CliIorDecode, ProfilesAndComponents) {
    IiopProfile iiop;
    iiop.major = 1;
    iiop.minor = 2;
    iiop.endpoint = {"ns.example", 2809};
    iiop.objectKey = {0x00, 'a', '/', 0xff};
    iiop.components.push_back(component(0, [](OrbStream& out) { out.writeUInt32(0x54414f00); }));
    iiop.components.push_back(component(1, [](OrbStream& out) {
        out.writeUInt32(0x05010001);  // char: UTF-8, converting to ISO-8859-1
        out.writeULong(1);
        out.writeUInt32(0x00010001);
        out.writeUInt32(0x00010109);  // wchar: UTF-16, no conversion
        out.writeULong(0);
    }));
    iiop.components.push_back(component(3, [](OrbStream& out) {
        out.writeString("alt.example");
        out.writeUShort(1900);
    }));
    iiop.components.push_back({0x20, {1, 2, 3}});
    Ior ior;
    ior.typeId = "IDL:Some/Thing:1.0";
    ior.profiles.push_back({0x99, {0, 1}});
    ior.profiles.push_back(encodeIiopProfile(iiop));

    const CommandOutput out = iorDecodeCommand(iorToString(ior));
    const nlohmann::json expected = nlohmann::json::parse(R"({
      "type_id": "IDL:Some/Thing:1.0",
      "corbaloc": "corbaloc::1.2@ns.example:2809/%00a%2F%FF",
      "profiles": [
        {"tag": 153, "length": 2},
        {"tag": 0, "iiop_version": "1.2", "host": "ns.example", "port": 2809,
         "object_key": "%00a%2F%FF", "object_key_hex": "00612fff",
         "components": [
           {"tag": 0, "name": "TAG_ORB_TYPE", "orb_type": "TAO", "orb_type_id": "0x54414f00"},
           {"tag": 1, "name": "TAG_CODE_SETS",
            "char": {"native": "UTF-8", "native_id": "0x05010001", "conversion": ["ISO-8859-1"]},
            "wchar": {"native": "UTF-16", "native_id": "0x00010109", "conversion": []}},
           {"tag": 3, "name": "TAG_ALTERNATE_IIOP_ADDRESS", "host": "alt.example", "port": 1900},
           {"tag": 32, "length": 3}
         ]}
      ],
      "route": {"tls_required": false, "reason": "the reference offers no TLS",
                "endpoints": [{"host": "ns.example", "port": 2809, "tls": false},
                              {"host": "alt.example", "port": 1900, "tls": false}]}})");
    EXPECT_EQ(out.data, expected) << out.data.dump(2);
    for (const char* line :
         {"Type ID: \"IDL:Some/Thing:1.0\"", "1. tag 0x00000099 (2 octets)",
          "2. IIOP 1.2 ns.example 2809", "   key %00a%2F%FF", "   key hex 00612fff",
          "   TAG_ORB_TYPE TAO (0x54414f00)",
          "   TAG_CODE_SETS char native UTF-8, conversion ISO-8859-1; wchar "
          "native UTF-16, conversion none",
          "   TAG_ALTERNATE_IIOP_ADDRESS alt.example 1900", "   tag 0x00000020 (3 octets)",
          "route: plain IIOP to ns.example:2809, alt.example:1900; the reference offers no TLS",
          "corbaloc corbaloc::1.2@ns.example:2809/%00a%2F%FF"}) {
        EXPECT_NE(out.text.find(std::string(line) + "\n"), std::string::npos) << line << "\n"
                                                                              << out.text;
    }
}

struct MalformedComponent {
    const char* label;
    TaggedComponent component;
    const char* name;  // as the line and the JSON name it
    // The length the profile announces for it when it runs past the
    // profile's end; 0: its own.
    uint32_t announced = 0;
};

// The profile's body with the length of its last component (whose data
// ends the body) made to say announced.
std::vector<uint8_t> withLastLengthAnnounced(std::vector<uint8_t> body, size_t lastSize,
                                             uint32_t announced) {
    const size_t at = body.size() - lastSize - 4;
    const bool little = (body[0] & 1) != 0;
    for (size_t i = 0; i < 4; ++i) {
        const size_t shift = 8 * (little ? i : 3 - i);
        body[at + i] = static_cast<uint8_t>(announced >> shift);
    }
    return body;
}

// One component that does not decode is marked malformed, with why and its
// length; the profile's other components and the rest are shown all the
// same. One whose length runs past the profile is the last one read: those
// before it are shown.
TEST(CliIorDecode, MalformedComponentIsMarked) {
    const MalformedComponent rows[] = {
        {"ORB type cut short", {0, {0, 0x41}}, "TAG_ORB_TYPE"},
        {"code sets without wchar",
         component(1,
                   [](OrbStream& out) {
                       out.writeUInt32(0x05010001);
                       out.writeULong(0);
                   }),
         "TAG_CODE_SETS"},
        {"code set count past the end",
         component(1,
                   [](OrbStream& out) {
                       out.writeUInt32(0x05010001);
                       out.writeULong(1000000);
                   }),
         "TAG_CODE_SETS"},
        {"alternate address with no port",
         component(3, [](OrbStream& out) { out.writeString("alt.example"); }),
         "TAG_ALTERNATE_IIOP_ADDRESS"},
        {"empty encapsulation", {3, {}}, "TAG_ALTERNATE_IIOP_ADDRESS"},
        {"code sets whose length runs past the profile",
         component(1,
                   [](OrbStream& out) {
                       out.writeUInt32(0x05010001);
                       out.writeULong(0);
                       out.writeUInt32(0x00010109);
                       out.writeULong(0);
                   }),
         "TAG_CODE_SETS", 4000},
        {"unknown tag whose length runs past the profile", {77, {1, 2, 3}}, "tag 0x0000004d", 9},
        {"SSL component with no port",
         component(kTagSslSecTrans,
                   [](OrbStream& out) {
                       out.writeUShort(0x66);
                       out.writeUShort(0x66);
                   }),
         "TAG_SSL_SEC_TRANS"},
        {"SSL component with no byte-order octet",
         {kTagSslSecTrans, {7, 0, 0x66, 0, 0x66, 0, 1}},
         "TAG_SSL_SEC_TRANS"},
        {"SSL component whose length runs past the profile", sslComponent(0x66, 0x66, 2810),
         "TAG_SSL_SEC_TRANS", 4000},
        {"mechanism list cut after its count",
         component(kTagCsiSecMechList,
                   [](OrbStream& out) {
                       out.writeBoolean(false);
                       out.writeUInt32(1);
                   }),
         "TAG_CSI_SEC_MECH_LIST"},
        {"mechanism count past the end",
         component(kTagCsiSecMechList,
                   [](OrbStream& out) {
                       out.writeBoolean(false);
                       out.writeUInt32(1000000);
                       writeMechanism(out, 0x66, tlsTransport(0x66, 0x66, {{"h", 1}}));
                   }),
         "TAG_CSI_SEC_MECH_LIST"},
        {"TLS address count past the end", mechList(false, {oneAddressTransport(1000000, true)}),
         "TAG_CSI_SEC_MECH_LIST"},
        {"TLS address with no port", mechList(false, {oneAddressTransport(1, false)}),
         "TAG_CSI_SEC_MECH_LIST"},
        {"transport mechanism longer than the list",
         component(kTagCsiSecMechList,
                   [](OrbStream& out) {
                       out.writeBoolean(false);
                       out.writeUInt32(1);
                       out.writeUShort(0x66);
                       out.writeUInt32(kTagTlsSecTrans);
                       out.writeULong(5000);
                       for (int i = 0; i < 40; ++i) out.writeUInt32(0);
                   }),
         "TAG_CSI_SEC_MECH_LIST"},
        {"mechanism list whose length runs past the profile",
         mechList(false, {tlsTransport(0x66, 0x66, {{"h", 1}})}), "TAG_CSI_SEC_MECH_LIST", 900},
    };
    for (const MalformedComponent& row : rows) {
        SCOPED_TRACE(row.label);
        IiopProfile iiop;
        iiop.major = 1;
        iiop.minor = 2;
        iiop.endpoint = {"ns.example", 2809};
        iiop.objectKey = {'k'};
        iiop.components.push_back(
            component(0, [](OrbStream& out) { out.writeUInt32(0x41545400); }));
        iiop.components.push_back(row.component);
        Ior ior;
        ior.typeId = "IDL:Some/Thing:1.0";
        ior.profiles.push_back(encodeIiopProfile(iiop));
        if (row.announced != 0) {
            ior.profiles[0].data =
                withLastLengthAnnounced(ior.profiles[0].data, row.component.data.size(),
                                        row.announced);
        }
        const size_t length = row.announced != 0 ? row.announced : row.component.data.size();

        const CommandOutput out = iorDecodeCommand(iorToString(ior));
        const nlohmann::json& profile = out.data.at("profiles").at(0);
        EXPECT_EQ(out.data.value("type_id", ""), "IDL:Some/Thing:1.0");
        EXPECT_EQ(profile.value("host", ""), "ns.example");
        EXPECT_EQ(profile.value("port", 0), 2809);
        EXPECT_EQ(profile.value("object_key", ""), "k");
        const nlohmann::json& components = profile.at("components");
        ASSERT_EQ(components.size(), 2u) << out.data.dump(2);
        EXPECT_EQ(components[0].value("orb_type", ""), "omniORB");
        const nlohmann::json& marked = components[1];
        EXPECT_EQ(marked.value("name", "tag 0x0000004d"), row.name);
        EXPECT_EQ(marked.value("length", size_t{0}), length);
        EXPECT_NE(marked.value("malformed", ""), "") << marked.dump();
        const bool security = std::string(row.name).starts_with("TAG_SSL") ||
                              std::string(row.name).starts_with("TAG_CSI");
        // A reference that is not called has no corbaloc URL either.
        EXPECT_EQ(out.data["corbaloc"], row.announced != 0 || security
                                            ? nlohmann::json(nullptr)
                                            : nlohmann::json("corbaloc::1.2@ns.example:2809/k"));
        const std::string line =
            "   " + std::string(row.name) + " malformed (" + std::to_string(length) + " octets): ";
        EXPECT_NE(out.text.find(line), std::string::npos) << out.text;
        EXPECT_NE(out.text.find("   TAG_ORB_TYPE omniORB (0x41545400)\n"), std::string::npos)
            << out.text;
        // A profile that does not decode is no route; a broken security
        // component makes the reference uncallable, said as such.
        const nlohmann::json& route = out.data.at("route");
        if (row.announced != 0) {
            EXPECT_TRUE(route.is_null()) << route.dump();
            EXPECT_NE(out.text.find("route: none (no IIOP profile)\n"), std::string::npos);
        } else if (security) {
            EXPECT_NE(route.value("malformed", ""), "") << route.dump();
            EXPECT_NE(out.text.find("route: none, a security component is malformed: "),
                      std::string::npos)
                << out.text;
        } else {
            EXPECT_EQ(route.value("tls_required", true), false) << route.dump();
        }
    }
}

// The security components of omniNames' references, field by field, and
// where calls to them go: text lines and JSON for each configuration.
TEST(CliIorDecode, OmniNamesTlsReferences) {
    const nlohmann::json all = {{"value", 0x66},
                                {"names",
                                 {"Integrity", "Confidentiality", "EstablishTrustInTarget",
                                  "EstablishTrustInClient"}}};
    const std::string allText =
        "0x0066 Integrity, Confidentiality, EstablishTrustInTarget, EstablishTrustInClient";
    const std::string required =
        "the reference requires TLS (Integrity, Confidentiality, EstablishTrustInTarget, "
        "EstablishTrustInClient)";
    const nlohmann::json none = {{"value", 0}, {"names", nlohmann::json::array()}};
    const nlohmann::json emptyAs = {{"target_supports", none},
                                    {"target_requires", none},
                                    {"client_authentication_mech", ""},
                                    {"target_name", ""}};
    const nlohmann::json emptySas = {{"target_supports", none},
                                     {"target_requires", none},
                                     {"privilege_authorities", 0},
                                     {"supported_naming_mechanisms", nlohmann::json::array()},
                                     {"supported_identity_types", 0}};
    auto ssl = [&](int port) {
        return nlohmann::json{{"tag", 20},
                              {"name", "TAG_SSL_SEC_TRANS"},
                              {"port", port},
                              {"target_supports", all},
                              {"target_requires", all}};
    };
    auto tlsEndpoint = [](const char* host, int port) {
        return nlohmann::json{{"host", host}, {"port", port}, {"tls", true}};
    };
    const struct {
        const char* label;
        const std::string& ior;
        nlohmann::json security;  // the profile's components of tags 20 and 33, in order
        nlohmann::json endpoints;
        std::string corbaloc;  // to the TLS addresses
        std::vector<std::string> lines;
    } rows[] = {
        {"SSL only",
         kOmniNamesSslOnlyIor,
         {ssl(29322)},
         {tlsEndpoint("127.0.0.1", 29322)},
         "corbaloc:ssliop:1.2@127.0.0.1:29322/NameService",
         {"1. IIOP 1.2 127.0.0.1 0", "   TAG_SSL_SEC_TRANS port 29322",
          "     target_supports " + allText + "; target_requires " + allText,
          "route: TLS only to 127.0.0.1:29322; " + required}},
        {"SSL and TCP",
         kOmniNamesSslAndTcpIor,
         {ssl(29332), ssl(29333)},
         {tlsEndpoint("127.0.0.1", 29332), tlsEndpoint("127.0.0.1", 29333)},
         "corbaloc:ssliop:1.2@127.0.0.1:29332,ssliop:1.2@127.0.0.1:29333/NameService",
         {"1. IIOP 1.2 127.0.0.1 29334", "   TAG_SSL_SEC_TRANS port 29332",
          "   TAG_SSL_SEC_TRANS port 29333",
          "route: TLS only to 127.0.0.1:29332, 127.0.0.1:29333; " + required}},
        {"two SSL hosts",
         kOmniNamesTwoHostIor,
         {ssl(29352),
          {{"tag", 33},
           {"name", "TAG_CSI_SEC_MECH_LIST"},
           {"stateful", false},
           {"mechanisms",
            {{{"target_requires", all},
              {"transport",
               {{"tag", 36},
                {"name", "TAG_TLS_SEC_TRANS"},
                {"target_supports", all},
                {"target_requires", all},
                {"addresses",
                 {{{"host", "127.0.0.1"}, {"port", 29352}},
                  {{"host", "localhost"}, {"port", 29353}}}}}},
              {"as_context", emptyAs},
              {"sas_context", emptySas}}}}}},
         {tlsEndpoint("127.0.0.1", 29352), tlsEndpoint("localhost", 29353)},
         "corbaloc:ssliop:1.2@127.0.0.1:29352,ssliop:1.2@localhost:29353/NameService",
         {"   TAG_CSI_SEC_MECH_LIST stateful false, 1 mechanism",
          "     mechanism 1 target_requires " + allText, "       transport TAG_TLS_SEC_TRANS",
          "         target_supports " + allText + "; target_requires " + allText,
          "         address 127.0.0.1:29352", "         address localhost:29353",
          "       AS target_supports 0x0000 none; target_requires 0x0000 none",
          "         client_authentication_mech none; target_name none",
          "       SAS target_supports 0x0000 none; target_requires 0x0000 none",
          "         privilege_authorities 0; supported_naming_mechanisms none; "
          "supported_identity_types 0x00000000",
          "route: TLS only to 127.0.0.1:29352, localhost:29353; " + required}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const CommandOutput out = iorDecodeCommand(row.ior);
        nlohmann::json security = nlohmann::json::array();
        for (const nlohmann::json& shown : out.data.at("profiles").at(0).at("components")) {
            if (shown["tag"] == 20 || shown["tag"] == 33) security.push_back(shown);
        }
        EXPECT_EQ(security, row.security) << security.dump(2);
        const nlohmann::json route = {{"tls_required", true},
                                      {"endpoints", row.endpoints},
                                      {"reason", required}};
        EXPECT_EQ(out.data.at("route"), route) << out.data.at("route").dump(2);
        EXPECT_EQ(out.data.at("corbaloc"), row.corbaloc);
        EXPECT_NE(out.text.find("corbaloc " + row.corbaloc + "\n"), std::string::npos) << out.text;
        for (const std::string& line : row.lines) {
            EXPECT_NE(out.text.find(line + "\n"), std::string::npos) << line << "\n" << out.text;
        }
    }
}

// Hand-made security components: the cases omniNames does not write
// (other option bits, byte orders, a stateful list, other transports, AS
// and SAS contexts, hosts a peer made up), each routing rule.
TEST(CliIorDecode, HandMadeSecurityComponents) {
    const auto asAndSasList = [](bool little) {
        return component(
            kTagCsiSecMechList,
            [&](OrbStream& out) {
                out.writeBoolean(true);
                out.writeUInt32(2);
                writeMechanism(out, 0x0002,
                               tlsTransport(0x0006, 0x0002,
                                            {{"::1", 2810}, {"h\x1b[2Jx\xff", 2811}}, little));
                out.writeUShort(0x0040);
                out.writeUInt32(17);
                out.writeOctetSeq({1, 2, 3});
                out.writeUShort(0x0040);  // AS
                out.writeUShort(0x0040);
                out.writeOctetSeq({0x06, 0x06, 0x67, 0x81, 0x02, 0x01, 0x01, 0x01});
                out.writeOctetSeq({0x04, 0x01});
                out.writeUShort(0x0400);  // SAS
                out.writeUShort(0x0400);
                out.writeUInt32(1);
                out.writeUInt32(1);
                out.writeOctetSeq({'a'});
                out.writeUInt32(1);
                out.writeOctetSeq({0x06, 0x01});
                out.writeUInt32(0x0f);
            },
            little);
    };
    const struct {
        const char* label;
        uint16_t iiopPort;
        std::function<std::vector<TaggedComponent>(bool little)> components;
        std::vector<std::string> lines;  // the corbaloc line last
        std::function<void(const nlohmann::json& components, const nlohmann::json& route)> check;
    } rows[] = {
        {"TLS offered, not required",
         2809,
         [](bool little) { return std::vector{sslComponent(0x8181, 0x0001, 2810, little)}; },
         {"   TAG_SSL_SEC_TRANS port 2810",
          "     target_supports 0x8181 NoProtection, NoDelegation, SimpleDelegation, 0x8000; "
          "target_requires 0x0001 NoProtection",
          "route: plain IIOP to ns.example:2809; the reference offers TLS without requiring it "
          "and no trust anchors were given",
          "corbaloc corbaloc::1.2@ns.example:2809/k"},
         [](const nlohmann::json& components, const nlohmann::json& route) {
             EXPECT_EQ(components[0]["target_supports"],
                       (nlohmann::json{{"value", 0x8181},
                                       {"names",
                                        {"NoProtection", "NoDelegation", "SimpleDelegation",
                                         "0x8000"}}}));
             EXPECT_EQ(components[0]["target_requires"],
                       (nlohmann::json{{"value", 1}, {"names", {"NoProtection"}}}));
             EXPECT_EQ(components[0]["port"], 2810);
             EXPECT_EQ(route["tls_required"], false);
             EXPECT_EQ(route["endpoints"],
                       (nlohmann::json{{{"host", "ns.example"}, {"port", 2809}, {"tls", false}}}));
         }},
        {"IIOP port 0, SSL port 0",
         0,
         [](bool little) { return std::vector{sslComponent(0x0066, 0x0000, 0, little)}; },
         {"   TAG_SSL_SEC_TRANS port 0",
          "     target_supports " +
              std::string("0x0066 Integrity, Confidentiality, "
                          "EstablishTrustInTarget, EstablishTrustInClient") +
              "; target_requires 0x0000 none",
          "route: TLS only, no address to call; the reference requires TLS (its IIOP port is 0)",
          "corbaloc none (no TLS address)"},
         [](const nlohmann::json& components, const nlohmann::json& route) {
             EXPECT_EQ(components[0]["target_requires"],
                       (nlohmann::json{{"value", 0}, {"names", nlohmann::json::array()}}));
             EXPECT_EQ(components[0]["target_supports"]["value"], 0x66);
             EXPECT_EQ(route["tls_required"], true);
             EXPECT_EQ(route["endpoints"], nlohmann::json::array());
         }},
        // The odd host: an escape sequence, and 0xff, which reads as ISO-8859-1 ÿ.
        {"stateful list, other transport, AS and SAS, hosts from a peer",
         2809,
         [&](bool little) { return std::vector{asAndSasList(little)}; },
         {"   TAG_CSI_SEC_MECH_LIST stateful true, 2 mechanisms",
          "     mechanism 1 target_requires 0x0002 Integrity",
          "         target_supports 0x0006 Integrity, Confidentiality; target_requires 0x0002 "
          "Integrity",
          "         address [::1]:2810", "         address h\\x1B[2Jx\xc3\xbf:2811",
          "     mechanism 2 target_requires 0x0040 EstablishTrustInClient",
          "       transport tag 17 (3 octets)",
          "       AS target_supports 0x0040 EstablishTrustInClient; target_requires 0x0040 "
          "EstablishTrustInClient",
          "         client_authentication_mech 0606678102010101; target_name 0401",
          "       SAS target_supports 0x0400 IdentityAssertion; target_requires 0x0400 "
          "IdentityAssertion",
          "         privilege_authorities 1; supported_naming_mechanisms 0601; "
          "supported_identity_types 0x0000000f",
          "route: TLS only to [::1]:2810, h\\x1B[2Jx\xc3\xbf:2811; the reference requires TLS "
          "(Integrity)",
          // No URL carries that host.
          "corbaloc none ("},
         [](const nlohmann::json& components, const nlohmann::json& route) {
             const nlohmann::json& mechanisms = components[0]["mechanisms"];
             ASSERT_EQ(mechanisms.size(), 2u);
             EXPECT_EQ(components[0]["stateful"], true);
             EXPECT_EQ(mechanisms[0]["target_requires"],
                       (nlohmann::json{{"value", 2}, {"names", {"Integrity"}}}));
             EXPECT_EQ(mechanisms[0]["transport"]["target_supports"],
                       (nlohmann::json{{"value", 6}, {"names", {"Integrity", "Confidentiality"}}}));
             EXPECT_EQ(mechanisms[0]["transport"]["target_requires"],
                       (nlohmann::json{{"value", 2}, {"names", {"Integrity"}}}));
             EXPECT_EQ(mechanisms[1]["as_context"]["target_requires"]["value"], 0x40);
             EXPECT_EQ(mechanisms[1]["sas_context"]["target_supports"]["value"], 0x400);
             EXPECT_EQ(mechanisms[0]["transport"]["addresses"][1]["host"], "h\\x1B[2Jx\xc3\xbf");
             EXPECT_EQ(mechanisms[1]["transport"], (nlohmann::json{{"tag", 17}, {"length", 3}}));
             EXPECT_EQ(mechanisms[1]["as_context"]["client_authentication_mech"],
                       "0606678102010101");
             EXPECT_EQ(mechanisms[1]["sas_context"]["privilege_authorities"], 1);
             EXPECT_EQ(mechanisms[1]["sas_context"]["supported_naming_mechanisms"],
                       (nlohmann::json{"0601"}));
             EXPECT_EQ(mechanisms[1]["sas_context"]["supported_identity_types"], 15);
             EXPECT_EQ(route["reason"], "the reference requires TLS (Integrity)");
             EXPECT_EQ(route["endpoints"][0],
                       (nlohmann::json{{"host", "::1"}, {"port", 2810}, {"tls", true}}));
         }},
    };
    for (const auto& row : rows) {
        for (const bool little : {false, true}) {
            SCOPED_TRACE(std::string(row.label) + (little ? ", little endian" : ", big endian"));
            IiopProfile iiop;
            iiop.major = 1;
            iiop.minor = 2;
            iiop.endpoint = {"ns.example", row.iiopPort};
            iiop.objectKey = {'k'};
            iiop.components = row.components(little);
            Ior ior;
            ior.typeId = "IDL:Some/Thing:1.0";
            ior.profiles.push_back(encodeIiopProfile(iiop));
            const CommandOutput out = iorDecodeCommand(iorToString(ior));
            const nlohmann::json& components = out.data.at("profiles").at(0).at("components");
            for (const nlohmann::json& shown : components) {
                EXPECT_FALSE(shown.contains("malformed")) << shown.dump();
            }
            row.check(components, out.data.at("route"));
            for (const std::string& line : row.lines) {
                const bool last = &line == &row.lines.back();
                EXPECT_NE(out.text.find(last ? line : line + "\n"), std::string::npos)
                    << line << "\n"
                    << out.text;
            }
            EXPECT_EQ(out.data.at("corbaloc").is_null(),
                      row.lines.back().starts_with("corbaloc none"));
        }
    }
}

TEST(CliIorDecode, UrlsWithoutTheNetwork) {
    const CommandOutput loc = iorDecodeCommand("corbaloc::1.1@h.example:1900,:h2/Key%41");
    EXPECT_EQ(loc.data["type_id"], "");
    ASSERT_EQ(loc.data["profiles"].size(), 2u);
    EXPECT_EQ(loc.data["profiles"][0]["iiop_version"], "1.1");
    EXPECT_EQ(loc.data["profiles"][0]["object_key"], "KeyA");
    EXPECT_EQ(loc.data["profiles"][1]["host"], "h2");
    EXPECT_EQ(loc.data["profiles"][1]["port"], 2809);
    EXPECT_EQ(loc.data["corbaloc"], "corbaloc::1.1@h.example:1900/KeyA");

    const CommandOutput name = iorDecodeCommand("corbaname::h.example#a/b.k");
    EXPECT_EQ(name.data["string_name"], "a/b.k");
    EXPECT_EQ(name.data["corbaloc"], "corbaloc::h.example:2809/NameService");
    EXPECT_NE(name.text.find("String name: \"a/b.k\"\n"), std::string::npos) << name.text;

    Ior noIiop;
    noIiop.typeId = "IDL:X:1.0";
    noIiop.profiles.push_back({5, {}});
    const CommandOutput none = iorDecodeCommand(iorToString(noIiop));
    EXPECT_TRUE(none.data["corbaloc"].is_null());

    const auto bad = errorOf([] { iorDecodeCommand("IOR:0"); });
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->kind(), SystemExceptionKind::BAD_PARAM);
}

}  // namespace
