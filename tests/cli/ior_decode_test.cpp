// ior decode as a library: every profile and component of a reference
// built here, and the references that URLs stand for.
#include "naming/cli/cli_commands.hpp"
#include "orb/cdr/orb_stream.hpp"
#include "orb/giop/orb_ior.hpp"
#include "tests/support/expect_error.hpp"

#include <gtest/gtest.h>

using namespace quorvel::orb;
using namespace quorvel::naming::cli;
using namespace quorvel::test;

namespace {

TaggedComponent component(uint32_t tag, const std::function<void(OrbStream&)>& write) {
    OrbStream out = OrbStream::encapsulation(nullptr, false);
    write(out);
    return {tag, out.bytes()};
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
      ]})");
    EXPECT_EQ(out.data, expected) << out.data.dump(2);
    for (const char* line :
         {"Type ID: \"IDL:Some/Thing:1.0\"", "1. tag 0x00000099 (2 octets)",
          "2. IIOP 1.2 ns.example 2809", "   key %00a%2F%FF", "   key hex 00612fff",
          "   TAG_ORB_TYPE TAO (0x54414f00)",
          "   TAG_CODE_SETS char native UTF-8, conversion ISO-8859-1; wchar "
          "native UTF-16, conversion none",
          "   TAG_ALTERNATE_IIOP_ADDRESS alt.example 1900", "   tag 0x00000020 (3 octets)",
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
        EXPECT_EQ(out.data["corbaloc"], row.announced != 0
                                            ? nlohmann::json(nullptr)
                                            : nlohmann::json("corbaloc::1.2@ns.example:2809/k"));
        const std::string line =
            "   " + std::string(row.name) + " malformed (" + std::to_string(length) + " octets): ";
        EXPECT_NE(out.text.find(line), std::string::npos) << out.text;
        EXPECT_NE(out.text.find("   TAG_ORB_TYPE omniORB (0x41545400)\n"), std::string::npos)
            << out.text;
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
