// The corbaloc addresses built from the connection fields, the built-in
// test reference octet by octet, and the text of the error box.
#include "naming/console/built_in_test_reference.hpp"
#include "naming/console/console_dialogs.hpp"
#include "naming/locate/name_server_addresses.hpp"
#include "orb/api/orb_core.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "tests/support/byte_helpers.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::naming::console;
using namespace quorvel::test;

TEST(ConsoleAddresses, FromTheConnectionFields) {
    struct Case {
        const char* version;
        const char* host;
        const char* port;
        const char* nameServer;  // Apply's address
        const char* toUrl;       // to_url's address
        bool tls = false;
    };
    const Case cases[] = {
        {"1.1", "localhost", "1900", ":1.1@localhost:1900", ":localhost:1900"},
        {"1.0", "localhost", "2809", ":localhost", ":localhost:2809"},
        {"1.2", "ns.example", "1900", ":1.2@ns.example:1900", ":ns.example:1900"},
        {" 1.0", "h", "2809", ": 1.0@h", ":h:2809"},
        {"", "h", "1900", ":@h:1900", ":h:1900"},
        {"1.1", "h", "", ":1.1@h", ":h:"},
        {"1.0", "h", "02809", ":h:02809", ":h:02809"},
        // Over TLS: ssliop, whose port is always written, 2809 too; an
        // empty one stays out, for the URL's reader to refuse.
        {"1.2", "ns.example", "2810", "ssliop:1.2@ns.example:2810", ":ns.example:2810", true},
        {"1.0", "h", "2809", "ssliop:h:2809", ":h:2809", true},
        {"1.1", "h", "", "ssliop:1.1@h", ":h:", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + "|" + c.host + "|" + c.port);
        EXPECT_EQ(nameServerAddress(c.version, c.host, c.port, c.tls), c.nameServer);
        EXPECT_EQ(toUrlAddress(c.host, c.port), c.toUrl);
    }
}

namespace {

Bytes u32(uint32_t value) {
    return {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
}
Bytes zeros(size_t count) { return Bytes(count, 0); }
Bytes withNul(const std::string& text) { return join({bytesOf(text), {0}}); }

std::string upperHex(const Bytes& octets) {
    std::string text;
    for (const uint8_t octet : octets) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", unsigned(octet));
        text += digits;
    }
    return text;
}

// The reference as encoded by hand, big-endian, with every padding octet.
Bytes builtInReferenceOctets() {
    const Bytes body = join({
        {0},                      // byte order: big-endian
        {1, 0},                   // IIOP 1.0
        zeros(1),                 // align the host length to 4
        u32(13),                  // "test.invalid" and its NUL
        withNul("test.invalid"),  // offsets 8 to 20
        zeros(1),                 // align the port to 2
        {0x27, 0x0F},             // port 9999
        u32(7),                   // offset 24: already aligned to 4
        bytesOf("testkey"),
    });
    return join({
        {0},       // byte order: big-endian
        zeros(3),  // align the type id length to 4
        u32(18),   // "My special object" and its NUL
        withNul("My special object"),
        zeros(2),  // offset 26: align the profile count to 4
        u32(1),    // one profile
        u32(0),    // TAG_INTERNET_IOP
        u32(uint32_t(body.size())),
        body,
    });
}

}  // namespace

TEST(BuiltInTestReference, OctetsAsEncodedByHand) {
    const Bytes octets = builtInReferenceOctets();
    ASSERT_EQ(octets.size(), 75u);
    EXPECT_EQ(builtInTestIor(), "IOR:" + upperHex(octets));
}

TEST(BuiltInTestReference, TheOrbReadsItBack) {
    const std::shared_ptr<cOrbObject> object = OrbCore::create()->stringToObject(builtInTestIor());
    ASSERT_NE(object, nullptr);
    const std::shared_ptr<OrbObjectRef> ref = object->getObjRef();
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->typeId(), "My special object");
    EXPECT_EQ(ref->corbalocAddress(), ":test.invalid:9999");  // IIOP 1.0 shows no version
    EXPECT_EQ(ref->corbalocKey(), "testkey");
}

TEST(ConsoleDialogsText, ErrorBox) {
    struct Case {
        int32_t number;
        const char* members;
        const char* text;
    };
    const Case cases[] = {
        {int32_t(0x8004001Au), "",
         "Error -2147221478 (0x8004001A)\nSource: cmdResolve: resolve\n"
         "Description: no such object"},
        {1, "", "Error 1 (0x00000001)\nSource: cmdResolve: resolve\nDescription: no such object"},
        {1, "missing node, rest of name \"a/b\"",
         "Error 1 (0x00000001)\nSource: cmdResolve: resolve\nDescription: no such object\n"
         "Members: missing node, rest of name \"a/b\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorBoxText(c.number, QStringLiteral("cmdResolve: resolve"),
                               QStringLiteral("no such object"), QString::fromUtf8(c.members))
                      .toStdString(),
                  c.text);
    }
}
