// corbaloc and corbaname URLs and the %-escaping of object keys.
#include "tests/support/byte_helpers.hpp"
#include "tests/support/expect_error.hpp"

#include "orb/api/orb_core.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/api/orb_url.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/base/orb_system_exception.hpp"
#include "orb/giop/orb_ior.hpp"
#include "orb/giop/orb_ior_security.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace quorvel::orb;
using namespace quorvel::test;

namespace {

void expectSameAddresses(const std::vector<CorbalocAddress>& actual,
                         const std::vector<CorbalocAddress>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].major, expected[i].major);
        EXPECT_EQ(actual[i].minor, expected[i].minor);
        EXPECT_EQ(actual[i].host, expected[i].host);
        EXPECT_EQ(actual[i].port, expected[i].port);
        EXPECT_EQ(actual[i].tls, expected[i].tls);
    }
}

// f must raise BAD_PARAM for a bad URL, with a description holding every
// one of the given texts.
void expectBadUrl(const std::function<void()>& f, const std::vector<std::string>& says) {
    const auto error = errorOf(f);
    ASSERT_TRUE(error) << "accepted";
    EXPECT_EQ(error->kind(), SystemExceptionKind::BAD_PARAM);
    EXPECT_EQ(error->minor(), OrbMinor::kBadUrl);
    EXPECT_EQ(error->completed(), CompletionStatus::No);
    for (const std::string& text : says) {
        EXPECT_NE(error->description().find(text), std::string::npos)
            << "\"" << text << "\" not in: " << error->description();
    }
}

TEST(CorbalocUrl, ParsesAddressesAndKey) {
    struct Case {
        std::string url;
        std::vector<CorbalocAddress> addresses;
        std::vector<uint8_t> key;
        std::string defaultHost = "localhost";
        uint16_t defaultPort = 2809;
    };
    const Case cases[] = {
        {"corbaloc::1.1@localhost:1900/NameService",
         {{1, 1, "localhost", 1900}},
         bytesOf("NameService")},
        {"corbaloc::localhost/NameService", {{1, 0, "localhost", 2809}}, bytesOf("NameService")},
        {"corbaloc:iiop:1.2@127.0.0.1:21900/NameService",
         {{1, 2, "127.0.0.1", 21900}},
         bytesOf("NameService")},
        {"corbaloc::[::1]:2809/x", {{1, 0, "::1", 2809}}, bytesOf("x")},
        {"corbaloc::[fe80::1%eth0]/x", {{1, 0, "fe80::1%eth0", 2809}}, bytesOf("x")},
        {"corbaloc::h1:1,:1.2@h2:2/k", {{1, 0, "h1", 1}, {1, 2, "h2", 2}}, bytesOf("k")},
        {"corbaloc::h1,iiop:[::ffff:10.0.0.1]:7,:/k",
         {{1, 0, "h1", 2809}, {1, 0, "::ffff:10.0.0.1", 7}, {1, 0, "localhost", 2809}},
         bytesOf("k")},
        {"corbaloc::/NameService",
         {{1, 0, "dflt.example", 4321}},
         bytesOf("NameService"),
         "dflt.example",
         4321},
        {"corbaloc::1.2@:/k", {{1, 2, "dflt", 77}}, bytesOf("k"), "dflt", 77},
        {"CORBALOC::host/k", {{1, 0, "host", 2809}}, bytesOf("k")},
        {"corbaloc:IIOP:my-host.example_1:0/k", {{1, 0, "my-host.example_1", 0}}, bytesOf("k")},
        {"corbaloc::h:65535", {{1, 0, "h", 65535}}, {}},
        {"corbaloc::h/", {{1, 0, "h", 2809}}, {}},
        {"corbaloc::h/a/b,c", {{1, 0, "h", 2809}}, bytesOf("a/b,c")},
        {"corbaloc::h/%ff%00abc", {{1, 0, "h", 2809}}, {0xff, 0x00, 0x61, 0x62, 0x63}},
        {"corbaloc::h/%4e%61me%2FService", {{1, 0, "h", 2809}}, bytesOf("Name/Service")},
        // TLS addresses, alone, several, IPv6 and mixed with plain ones.
        {"corbaloc:ssliop:127.0.0.1:2810/NameService",
         {{1, 0, "127.0.0.1", 2810, true}},
         bytesOf("NameService")},
        {"corbaloc:SSLIOP:1.2@[::1]:2810/k", {{1, 2, "::1", 2810, true}}, bytesOf("k")},
        {"corbaloc:ssliop:h1:1,ssliop:1.1@[fe80::1%eth0]:2/k",
         {{1, 0, "h1", 1, true}, {1, 1, "fe80::1%eth0", 2, true}},
         bytesOf("k")},
        {"corbaloc:ssliop:h1:1,:h2,iiop:1.2@h3:3/k",
         {{1, 0, "h1", 1, true}, {1, 0, "h2", 2809, false}, {1, 2, "h3", 3, false}},
         bytesOf("k")},
        {"corbaloc:ssliop::5/k", {{1, 0, "dflt", 5, true}}, bytesOf("k"), "dflt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const CorbalocUrl url = parseCorbaloc(c.url, c.defaultHost, c.defaultPort);
        expectSameAddresses(url.addresses, c.addresses);
        EXPECT_EQ(url.key, c.key);
    }
}

TEST(CorbalocUrl, BadUrlsRaiseBadParamSayingWhy) {
    struct Case {
        std::string url;
        std::string says;
    };
    const Case cases[] = {
        {"corbaloc:rir:/NameService",
         "corbaloc:rir is not supported: this ORB resolves no initial references"},
        {"corbaloc:RIR:", "rir is not supported"},
        {"corbaloc:tls:h:1/k", "protocol \"tls\" is not supported (only iiop and ssliop)"},
        {"corbaloc:ssliop:h/k", "ssliop address \"h\" needs a port"},
        {"corbaloc:ssliop:1.2@h:/k", "ssliop address \"1.2@h:\" needs a port"},
        {"corbaloc:ssliop:[::1]/k", "needs a port"},
        {"corbaloc::h,ssliop:h2/k", "ssliop address \"h2\" needs a port"},
        {"corbaloc:ssliop:h:70000/k", "port \"70000\" is out of range"},
        {"corbaloc:ssliop:/k", "needs a port"},
        {"corbaloc:host/k", "names no protocol"},
        {"corbaloc::h:99999/k", "port \"99999\" is out of range"},
        {"corbaloc::h:12a/k", "port \"12a\" is not a decimal number"},
        {"corbaloc::2.0@h/k", "IIOP version 2.0 is not supported"},
        {"corbaloc::1.256@h/k", "IIOP version 1.256 is not supported"},
        {"corbaloc::1@h/k", "version \"1\" is not of the form major.minor"},
        {"corbaloc::1.x@h/k", "version \"1.x\""},
        {"corbaloc::[::1/k", "lacks its closing ']'"},
        {"corbaloc::[::1]2809/k", "expected ':' and a port"},
        {"corbaloc::[host]/k", "is not an IPv6 address"},
        {"corbaloc::::1/k", "IPv6 address goes in brackets"},
        {"corbaloc::ho st/k", "host \"ho st\" holds the character ' '"},
        {"corbaloc::h/%zz", "malformed escape \"%zz\""},
        {"corbaloc::h/ab%4", "malformed escape \"%4\""},
        {"corbaloc:/k", "gives no address"},
        {"corbaloc:", "gives no address"},
        {"corbaloc::h,/k", "empty address"},
        {"corbaname::h/k", "is not a corbaloc URL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        expectBadUrl([&] { parseCorbaloc(c.url); }, {"\"" + c.url + "\"", c.says});
    }
}

TEST(CorbanameUrl, ParsesContextAndStringName) {
    struct Case {
        std::string url;
        std::vector<CorbalocAddress> addresses;
        std::string key;
        std::string stringName;
    };
    const Case cases[] = {
        {"corbaname::h:2809", {{1, 0, "h", 2809}}, "NameService", ""},
        {"corbaname::h/", {{1, 0, "h", 2809}}, "NameService", ""},
        {"corbaname::h/NameService#a/b", {{1, 0, "h", 2809}}, "NameService", "a/b"},
        {"corbaname::h/Other%2Fctx#a.kind/b", {{1, 0, "h", 2809}}, "Other/ctx", "a.kind/b"},
        {"corbaname::h#a%2Fb", {{1, 0, "h", 2809}}, "NameService", "a/b"},
        {"corbaname::h/#x", {{1, 0, "h", 2809}}, "NameService", "x"},
        {"corbaname::h/k#", {{1, 0, "h", 2809}}, "k", ""},
        {"corbaname::h#%C3%A9t%C3%A9/a%20b",
         {{1, 0, "h", 2809}},
         "NameService",
         "\xC3\xA9t\xC3\xA9/a b"},
        {"CORBANAME:iiop:1.2@h1:1,:[::1]/k#n", {{1, 2, "h1", 1}, {1, 0, "::1", 2809}}, "k", "n"},
        {"corbaname::#n", {{1, 0, "localhost", 2809}}, "NameService", "n"},
        {"corbaname:ssliop:1.2@127.0.0.1:2810#a/b",
         {{1, 2, "127.0.0.1", 2810, true}},
         "NameService",
         "a/b"},
        {"corbaname:ssliop:[::1]:1,:h/Ctx#n",
         {{1, 0, "::1", 1, true}, {1, 0, "h", 2809, false}},
         "Ctx",
         "n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const CorbanameUrl url = parseCorbaname(c.url);
        expectSameAddresses(url.context.addresses, c.addresses);
        EXPECT_EQ(url.context.key, bytesOf(c.key));
        EXPECT_EQ(url.stringName, c.stringName);
    }
}

TEST(CorbanameUrl, BadUrlsRaiseBadParamSayingWhy) {
    struct Case {
        std::string url;
        std::string says;
    };
    const Case cases[] = {
        {"corbaname:rir:#a", "corbaname:rir is not supported"},
        {"corbaname::h#a%G1", "string name holds a malformed escape \"%G1\""},
        {"corbaname::h/%%#a", "object key holds a malformed escape"},
        {"corbaname:#x", "gives no address"},
        {"corbaname::h:x#a", "port \"x\""},
        {"corbaname:ssliop:h#a", "ssliop address \"h\" needs a port"},
        {"corbaloc::h/k", "is not a corbaname URL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        expectBadUrl([&] { parseCorbaname(c.url); }, {"\"" + c.url + "\"", c.says});
    }
}

TEST(CorbalocAddressText, FormatsAndParsesBack) {
    struct Case {
        CorbalocAddress address;
        std::string text;
    };
    const Case cases[] = {
        {{1, 0, "127.0.0.1", 2809}, ":127.0.0.1:2809"},
        {{1, 2, "host", 21900}, ":1.2@host:21900"},
        {{1, 0, "::1", 2809}, ":[::1]:2809"},
        {{1, 1, "fe80::1", 1}, ":1.1@[fe80::1]:1"},
        {{1, 0, "127.0.0.1", 2810, true}, "ssliop:127.0.0.1:2810"},
        {{1, 2, "::1", 1, true}, "ssliop:1.2@[::1]:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatCorbalocAddress(c.address), c.text);
        const CorbalocUrl url = parseCorbaloc("corbaloc:" + c.text + "/k", "other", 1);
        expectSameAddresses(url.addresses, {c.address});
    }
}

// A host that corbaloc cannot carry is an error, never a URL that names
// another object: an empty host would mean the default host.
TEST(CorbalocAddressText, HostsThatCorbalocCannotCarryRaiseInvObjref) {
    struct Case {
        std::string host;
        std::string says;
    };
    const Case cases[] = {
        {"", "names no host"},
        {"a b", "holds the character ' '"},
        {"host/x", "holds the character '/'"},
        {"evil\r\nhost", "\"evil\\x0D\\x0Ahost\", which holds the character 0x0D"},
        {"fe80::1 ", "holds the character ' '"},
        {"g::1", "holds the character 'g'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        const auto error = errorOf([&] { formatCorbalocAddress({1, 2, c.host, 2809}); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), SystemExceptionKind::INV_OBJREF);
        EXPECT_NE(error->description().find(c.says), std::string::npos) << error->description();
        EXPECT_NE(error->description().find("cannot carry"), std::string::npos);
    }
    EXPECT_EQ(formatCorbalocAddress({1, 0, "fe80::1%eth0", 7}), ":[fe80::1%eth0]:7");
    EXPECT_EQ(formatCorbalocAddress({1, 0, "my_host-1.example", 7}), ":my_host-1.example:7");
}

TEST(UrlEscaping, EscapesAllButUnreservedCharacters) {
    struct Case {
        std::vector<uint8_t> octets;
        std::string text;
    };
    const Case cases[] = {
        {bytesOf("NameService"), "NameService"},
        {bytesOf(";:@&=+$,-_.!~*'()"), ";:@&=+$,-_.!~*'()"},
        {bytesOf("a/b%c#d?e f\"g"), "a%2Fb%25c%23d%3Fe%20f%22g"},
        {{0x00, 0xff, 0x80, 0x7f, 0x0a}, "%00%FF%80%7F%0A"},
        {bytesOf("\xC3\xA9"), "%C3%A9"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(escapeUrlOctets(c.octets), c.text);
        EXPECT_EQ(unescapeUrlOctets(c.text), c.octets);
    }
    EXPECT_EQ(unescapeUrlOctets("%c3%a9%2f"), (std::vector<uint8_t>{0xc3, 0xa9, 0x2f}));
}

TEST(UrlEscaping, EveryOctetValueRoundTrips) {
    std::vector<uint8_t> all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>(i));
    const std::string text = escapeUrlOctets(all);
    EXPECT_EQ(unescapeUrlOctets(text), all);

    // Each octet alone: itself when unreserved (letters, digits and 17
    // marks), else "%" and two upper-case hex digits of its value.
    const std::string marks = ";:@&=+$,-_.!~*'()";
    int unreserved = 0;
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        const std::string one = escapeUrlOctets({static_cast<uint8_t>(i)});
        const char c = static_cast<char>(i);
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || (i != 0 && marks.find(c) != std::string::npos);
        if (keep) {
            ++unreserved;
            EXPECT_EQ(one, std::string(1, c));
        } else {
            char expected[4];
            std::snprintf(expected, sizeof expected, "%%%02X", static_cast<unsigned>(i));
            EXPECT_EQ(one, expected);
        }
    }
    EXPECT_EQ(unreserved, 26 + 26 + 10 + 17);
}

TEST(UrlEscaping, MalformedEscapesRaiseBadParam) {
    struct Case {
        std::string text;
        std::string says;
    };
    const Case cases[] = {
        {"%zz", "\"%zz\" at position 0"},  {"ab%4", "\"%4\" at position 2"},
        {"%", "\"%\" at position 0"},      {"a%g0b", "\"%g0\" at position 1"},
        {"%41%4", "\"%4\" at position 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        expectBadUrl([&] { unescapeUrlOctets(c.text); }, {c.says});
    }
}

TEST(UrlText, StartsWithIgnoringCase) {
    struct Case {
        std::string text;
        std::string prefix;
        bool expected;
    };
    const Case cases[] = {
        {"corbaloc::h", "corbaloc:", true},
        {"CorbaLoc::h", "corbaloc:", true},
        {"IOR:00", "ior:", true},
        {"corbaloc", "corbaloc:", false},
        {"corbaname:", "corbaloc:", false},
        {"", "", true},
        {"x", "", true},
        {"\xC3\xA9", "\xC3\x89", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.prefix);
        EXPECT_EQ(startsWithIgnoringCase(c.text, c.prefix), c.expected);
    }
}

}  // namespace

namespace {

// Connections do not speak TLS yet: an ssliop address must be refused,
// never called in the clear.
// An ssliop address makes a reference that is only ever called over TLS:
// written out, its profile has IIOP port 0 and the SSL port in its
// TAG_SSL_SEC_TRANS, so that another ORB does not call it in the clear
// either; beside an iiop address each keeps its own transport.
TEST(CorbalocUrl, SsliopAddressesMakeTlsOnlyReferences) {
    const auto core = OrbCore::create();
    struct Row {
        std::string url;
        std::vector<uint16_t> iiopPorts;  // of the profiles written
        std::vector<uint16_t> sslPorts;   // their SSL components' ports (0: none)
        std::string shown;                // corbalocAddress
    };
    const Row rows[] = {
        {"corbaloc:ssliop:1.2@127.0.0.1:2810/NameService",
         {0},
         {2810},
         "ssliop:1.2@127.0.0.1:2810"},
        {"corbaloc:ssliop:127.0.0.1:2810/NameService", {0}, {2810}, "ssliop:127.0.0.1:2810"},
        {"corbaloc::127.0.0.1:2809,ssliop:127.0.0.1:2810/NameService",
         {2809, 0},
         {0, 2810},
         ":127.0.0.1:2809"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        const auto ref = core->stringToObject(row.url)->getObjRef();
        const Ior ior = ref->toIor();
        ASSERT_EQ(ior.profiles.size(), row.iiopPorts.size());
        for (size_t i = 0; i < ior.profiles.size(); ++i) {
            const IiopProfile profile = decodeIiopProfile(ior.profiles[i]);
            EXPECT_EQ(profile.endpoint.port, row.iiopPorts[i]);
            const ProfileSecurity security = profileSecurity(profile);
            if (row.sslPorts[i] == 0) {
                EXPECT_FALSE(security.offersTls());
                continue;
            }
            ASSERT_EQ(security.ssl.size(), 1u);
            EXPECT_EQ(security.ssl[0].port, row.sslPorts[i]);
            const ProfileRoute route = routeProfile(profile, false);
            EXPECT_TRUE(route.tlsRequired);
            EXPECT_EQ(route.endpoints,
                      (std::vector<RoutedEndpoint>{{{"127.0.0.1", row.sslPorts[i]}, true}}));
        }
        EXPECT_EQ(ref->corbalocAddress(), row.shown);
    }
}

}  // namespace
