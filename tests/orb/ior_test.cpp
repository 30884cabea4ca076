// IORs: the "IOR:" text, the CDR form, IIOP profile bodies and the
// components that the library reads, checked on real omniNames references
// and on hand-made bytes.
#include "tests/support/byte_helpers.hpp"
#include "tests/support/expect_error.hpp"

#include "orb/base/orb_system_exception.hpp"
#include "orb/giop/orb_ior.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

using namespace quorvel::orb;
using namespace quorvel::test;

namespace {

// omniNames' root context and one of its sub-contexts (binary key).
const std::string kRootIor =
    "IOR:010000002b00000049444c3a6f6d672e6f72672f436f734e616d696e672f4e616d696e67436f6e7465787445"
    "78743a312e30000001000000000000006c000000010102000a0000003132372e302e302e31008c550b0000004e61"
    "6d6553657276696365000300000000000000080000000100000000545441010000001c0000000100000001000100"
    "01000000010001050901010001000000090101000354544108000000aa8d346b0100094c";
const std::string kSubContextIor =
    "IOR:010000002b00000049444c3a6f6d672e6f72672f436f734e616d696e672f4e616d696e67436f6e7465787445"
    "78743a312e300000010000000000000070000000010102000a0000003132372e302e302e31008c550e000000ff00"
    "aa8d346b0100094c0000000100000300000000000000080000000100000000545441010000001c00000001000000"
    "0100010001000000010001050901010001000000090101000354544108000000aa8d346b0100094c";
// omniNames started with two loopback endpoints: the second one is a
// TAG_ALTERNATE_IIOP_ADDRESS component.
const std::string kTwoEndpointIor =
    "IOR:010000002b00000049444c3a6f6d672e6f72672f436f734e616d696e672f4e616d696e67436f6e7465787445"
    "78743a312e300000010000000000000088000000010102000a0000003132372e302e302e3100ab550b0000004e61"
    "6d6553657276696365000400000000000000080000000100000000545441010000001c0000000100000001000100"
    "01000000010001050901010001000000090101000300000014000000010000000a0000003132372e302e302e3100"
    "ac5503545441080000009291346b010026d4";

// A big-endian IOR of 71 octets: type id "My special object" and one
// IIOP 1.0 profile for hostname:9999 with key "testkey" (body 31 octets).
const std::string kBigEndianIor =
    "IOR:"
    "00000000"                              // byte order, padding
    "00000012"                              // type id length 18
    "4d79207370656369616c206f626a65637400"  // "My special object\0"
    "0000"                                  // padding
    "00000001"                              // one profile
    "00000000"                              // TAG_INTERNET_IOP
    "0000001f"                              // body length 31
    "00010000"                              // byte order, 1.0, padding
    "00000009686f73746e616d6500"            // "hostname\0"
    "00270f"                                // padding, port 9999
    "00000007746573746b6579";               // key "testkey"

// Empty type id and no profile.
const std::string kNilIor = "IOR:01000000010000000000000000000000";

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Runs f, which must raise the given system exception.
void expectSystemException(const std::function<void()>& f, SystemExceptionKind kind,
                           CompletionStatus completed) {
    const auto error = errorOf(f);
    ASSERT_TRUE(error) << "no exception raised";
    EXPECT_EQ(error->kind(), kind) << error->description();
    EXPECT_EQ(error->completed(), completed) << error->description();
}

TEST(IorText, OmniNamesReferencesDecode) {
    // TAG_ORB_TYPE, TAG_CODE_SETS, omniORB's persistent id.
    const std::vector<uint32_t> usualTags = {0, kTagCodeSets, 0x41545403u};
    struct Case {
        const std::string* text;
        uint16_t port;
        std::vector<uint8_t> key;
        std::vector<uint32_t> componentTags;
        std::vector<IiopEndpoint> alternates;
    };
    const Case cases[] = {
        {&kRootIor, 21900, bytesOf("NameService"), usualTags, {}},
        {&kSubContextIor, 21900, fromHex("ff00aa8d346b0100094c00000001"), usualTags, {}},
        {&kTwoEndpointIor,
         21931,
         bytesOf("NameService"),
         {0, kTagCodeSets, kTagAlternateIiopAddress, 0x41545403u},
         {{"127.0.0.1", 21932}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.text);
        const Ior ior = iorFromString(*c.text);
        EXPECT_EQ(ior.typeId, "IDL:omg.org/CosNaming/NamingContextExt:1.0");
        EXPECT_FALSE(ior.isNil());
        ASSERT_EQ(ior.profiles.size(), 1u);
        EXPECT_EQ(ior.profiles[0].tag, kTagInternetIop);
        EXPECT_EQ(ior.iiopProfileIndex(), std::optional<size_t>(0));

        const std::optional<IiopProfile> profile = ior.iiopProfile();
        ASSERT_TRUE(profile.has_value());
        EXPECT_EQ(profile->major, 1);
        EXPECT_EQ(profile->minor, 2);
        EXPECT_EQ(profile->endpoint, (IiopEndpoint{"127.0.0.1", c.port}));
        EXPECT_EQ(profile->objectKey, c.key);

        std::vector<uint32_t> tags;
        for (const TaggedComponent& component : profile->components) tags.push_back(component.tag);
        EXPECT_EQ(tags, c.componentTags);
        EXPECT_EQ(profile->alternateEndpoints(), c.alternates);

        const std::optional<CharCodeSets> sets = profile->charCodeSets();
        ASSERT_TRUE(sets.has_value());
        EXPECT_EQ(sets->native, 0x00010001u);
        EXPECT_EQ(sets->conversion, std::vector<uint32_t>{0x05010001u});
        EXPECT_TRUE(sets->offers(CharCodeSet::Utf8));
        EXPECT_TRUE(sets->offers(CharCodeSet::Latin1));

        // Re-encoding the decoded profile gives omniNames' bytes again
        // (little-endian like this machine).
        EXPECT_EQ(encodeIiopProfile(*profile).data, ior.profiles[0].data);
    }
}

TEST(IorText, RoundTripGivesUpperCaseInputAndAcceptsEitherCase) {
    for (const std::string* text : {&kRootIor, &kSubContextIor, &kTwoEndpointIor, &kNilIor}) {
        SCOPED_TRACE(*text);
        const std::string expected = "IOR:" + upper(text->substr(4));
        EXPECT_EQ(iorToString(iorFromString(*text)), expected);
        EXPECT_EQ(iorToString(iorFromString(upper(*text))), expected);
        EXPECT_EQ(iorToString(iorFromString(lower(*text))), expected);
        EXPECT_EQ(iorToString(iorFromString("iOr:" + text->substr(4))), expected);
    }
}

TEST(IorText, NilReference) {
    const Ior nil = iorFromString(kNilIor);
    EXPECT_TRUE(nil.isNil());
    EXPECT_FALSE(nil.iiopProfile().has_value());
    EXPECT_FALSE(nil.iiopProfileIndex().has_value());
    EXPECT_EQ(iorToString(Ior{}), kNilIor);
    // Octets after the IOR are padding that some ORBs add.
    EXPECT_TRUE(iorFromString(kNilIor + "00000000").isNil());
}

TEST(IorText, BigEndianReferenceParsesAndReencodes) {
    ASSERT_EQ((kBigEndianIor.size() - 4) / 2, 71u);
    const Ior ior = iorFromString(kBigEndianIor);
    EXPECT_EQ(ior.typeId, "My special object");
    ASSERT_EQ(ior.profiles.size(), 1u);
    EXPECT_EQ(ior.profiles[0].data.size(), 31u);

    const std::optional<IiopProfile> profile = ior.iiopProfile();
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(profile->major, 1);
    EXPECT_EQ(profile->minor, 0);
    EXPECT_EQ(profile->endpoint, (IiopEndpoint{"hostname", 9999}));
    EXPECT_EQ(profile->objectKey, bytesOf("testkey"));
    EXPECT_TRUE(profile->components.empty());
    EXPECT_FALSE(profile->charCodeSets().has_value());

    // Written in this machine's order, the profile body kept as received.
    const std::string again = iorToString(ior);
    EXPECT_EQ(again.size(), kBigEndianIor.size());
    const Ior reread = iorFromString(again);
    EXPECT_EQ(reread.typeId, ior.typeId);
    ASSERT_EQ(reread.profiles.size(), 1u);
    EXPECT_EQ(reread.profiles[0].data, ior.profiles[0].data);

    // Re-encoding the body: same size, same fields.
    const TaggedProfile body = encodeIiopProfile(*profile);
    EXPECT_EQ(body.data.size(), 31u);
    const IiopProfile decoded = decodeIiopProfile(body);
    EXPECT_EQ(decoded.endpoint, profile->endpoint);
    EXPECT_EQ(decoded.objectKey, profile->objectKey);
}

TEST(IorText, MalformedTextRaisesBadParam) {
    struct Case {
        std::string text;
        std::string says;
    };
    const Case cases[] = {
        {"IOR:", "no hex digits"},
        {"corbaloc::h/k", "does not start with \"IOR:\""},
        {kNilIor.substr(0, kNilIor.size() - 1), "odd number of hex digits"},
        {"IOR:01 000000", "not a hex digit at position 6"},
        {kNilIor + "\n", "not a hex digit at position 36"},
        {"IOR:0g", "not a hex digit at position 5"},
        {kRootIor.substr(0, 60), "malformed IOR"},
        {kRootIor.substr(0, kRootIor.size() - 2), "malformed IOR"},
        {"IOR:02000000010000000000000000000000", "byte-order octet 0x02"},
        // Profile counts far beyond the data: refused before any reserve.
        {"IOR:010000000100000000000000ffffff7f", "malformed IOR"},
        {"IOR:010000000100000000000000ffffffff", "malformed IOR"},
        // A profile body length beyond the data.
        {"IOR:010000000100000000000000010000000000000010000000", "malformed IOR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto error = errorOf([&] { iorFromString(c.text); });
        ASSERT_TRUE(error) << "accepted";
        EXPECT_EQ(error->kind(), SystemExceptionKind::BAD_PARAM);
        EXPECT_EQ(error->minor(), OrbMinor::kBadUrl);
        EXPECT_EQ(error->completed(), CompletionStatus::No);
        EXPECT_NE(error->description().find(c.says), std::string::npos) << error->description();
    }
}

// An encapsulation with the given writes, as component data.
std::vector<uint8_t> encapsulated(const std::function<void(OrbStream&)>& write) {
    OrbStream enc = OrbStream::encapsulation();
    write(enc);
    return enc.bytes();
}

TEST(IiopProfileBody, DamagedComponentsLeaveTheRestUsable) {
    IiopProfile profile;
    profile.minor = 2;
    profile.endpoint = {"server.example", 2809};
    profile.objectKey = {0x00, 0x01, 0xfe};
    const std::vector<uint8_t> truncatedCodeSets = {1, 0, 0, 0, 0x01, 0x00};
    const std::vector<uint8_t> hugeConversionCount = encapsulated([](OrbStream& s) {
        s.writeUInt32(0x00010001u);
        s.writeUInt32(0x7fffffffu);
    });
    profile.components = {
        {kTagCodeSets, truncatedCodeSets},
        {kTagAlternateIiopAddress, encapsulated([](OrbStream& s) {
             s.writeString("10.0.0.2");
             s.writeUShort(2810);
         })},
        // "h":7 big-endian, then the same with byte-order octet 2.
        {kTagAlternateIiopAddress, {0, 0, 0, 0, 0, 0, 0, 2, 'h', 0, 0, 7}},
        {kTagAlternateIiopAddress, {2, 0, 0, 0, 0, 0, 0, 2, 'h', 0, 0, 7}},
        {kTagAlternateIiopAddress, {}},
        {kTagAlternateIiopAddress, encapsulated([](OrbStream& s) { s.writeString("noport"); })},
        // An address under another tag is no alternate address.
        {0x4f524200u, encapsulated([](OrbStream& s) {
             s.writeString("other");
             s.writeUShort(1);
         })},
        {kTagAlternateIiopAddress, encapsulated([](OrbStream& s) {
             s.writeString("::1");
             s.writeUShort(2811);
         })},
    };

    const IiopProfile decoded = decodeIiopProfile(encodeIiopProfile(profile));
    EXPECT_EQ(decoded.endpoint, profile.endpoint);
    EXPECT_EQ(decoded.objectKey, profile.objectKey);
    EXPECT_EQ(decoded.components.size(), profile.components.size());
    EXPECT_FALSE(decoded.charCodeSets().has_value());
    EXPECT_EQ(decoded.alternateEndpoints(),
              (std::vector<IiopEndpoint>{{"10.0.0.2", 2810}, {"h", 7}, {"::1", 2811}}));

    IiopProfile huge = profile;
    huge.components = {{kTagCodeSets, hugeConversionCount}};
    EXPECT_FALSE(decodeIiopProfile(encodeIiopProfile(huge)).charCodeSets().has_value());
}

TEST(IiopProfileBody, ComponentsOnlyFromVersion11) {
    IiopProfile profile;
    profile.endpoint = {"h", 1};
    profile.objectKey = bytesOf("k");
    profile.components = {{kTagCodeSets, {1, 0, 0, 0}}};
    for (uint8_t minor : {0, 1}) {
        SCOPED_TRACE(int(minor));
        profile.minor = minor;
        const TaggedProfile encoded = encodeIiopProfile(profile);
        EXPECT_EQ(encoded.tag, kTagInternetIop);
        const IiopProfile decoded = decodeIiopProfile(encoded);
        EXPECT_EQ(decoded.minor, minor);
        EXPECT_EQ(decoded.components.size(), minor == 0 ? 0u : 1u);
        // 1.0: key ends the body; 1.1: count, tag, length and data follow.
        EXPECT_EQ(encoded.data.size(), minor == 0 ? 17u : 17u + 3 + 4 + 4 + 4 + 4);
    }
}

TEST(IiopProfileBody, MalformedBodyRaisesMarshal) {
    const std::vector<uint8_t> good = encodeIiopProfile(IiopProfile{1, 2, {"h", 1}, {1}, {}}).data;
    std::vector<uint8_t> hugeCount = good;
    hugeCount.resize(hugeCount.size() - 4);
    for (uint8_t b : {0xff, 0xff, 0xff, 0x7f}) hugeCount.push_back(b);
    // The body of kBigEndianIor, valid but for its byte-order octet.
    std::vector<uint8_t> bigEndianWithOrder2 = iorFromString(kBigEndianIor).profiles.at(0).data;
    bigEndianWithOrder2[0] = 2;
    std::vector<uint8_t> major2 = good;
    major2[1] = 2;

    struct Case {
        const char* name;
        TaggedProfile profile;
    };
    const Case cases[] = {
        {"empty", {kTagInternetIop, {}}},
        {"byte order 2", {kTagInternetIop, bigEndianWithOrder2}},
        {"ends after the version", {kTagInternetIop, {1, 1, 0}}},
        {"no component count", {kTagInternetIop, {good.begin(), good.end() - 4}}},
        {"component count past the data", {kTagInternetIop, hugeCount}},
        {"major version 2", {kTagInternetIop, major2}},
        {"not an IIOP profile", {kTagCodeSets, good}},
    };
    ASSERT_NO_THROW(decodeIiopProfile({kTagInternetIop, good}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectSystemException([&] { decodeIiopProfile(c.profile); }, SystemExceptionKind::MARSHAL,
                              CompletionStatus::No);
    }
}

TEST(IorProfiles, FirstDecodableIiopProfileIsChosen) {
    const TaggedProfile good = encodeIiopProfile(IiopProfile{1, 0, {"second", 2}, {2}, {}});
    Ior ior;
    ior.typeId = "IDL:x:1.0";
    ior.profiles = {
        {1, {1, 0, 0, 0}},          // TAG_MULTIPLE_COMPONENTS
        {kTagInternetIop, {1, 9}},  // broken
        good,
        encodeIiopProfile(IiopProfile{1, 0, {"third", 3}, {3}, {}}),
    };
    EXPECT_EQ(ior.iiopProfileIndex(), std::optional<size_t>(2));
    ASSERT_TRUE(ior.iiopProfile().has_value());
    EXPECT_EQ(ior.iiopProfile()->endpoint, (IiopEndpoint{"second", 2}));

    // The text form carries every profile, undecoded ones included.
    const Ior reread = iorFromString(iorToString(ior));
    ASSERT_EQ(reread.profiles.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(reread.profiles[i].tag, ior.profiles[i].tag);
        EXPECT_EQ(reread.profiles[i].data, ior.profiles[i].data);
    }

    ior.profiles.erase(ior.profiles.begin() + 2, ior.profiles.end());
    EXPECT_FALSE(ior.iiopProfile().has_value());
    EXPECT_FALSE(ior.iiopProfileIndex().has_value());
}

TEST(IorCdr, ReadIorFromAMessageStream) {
    // An IOR inside a big-endian message body, after an octet: the type id
    // length is aligned from the start of the body.
    std::vector<uint8_t> body = {0x07, 0, 0, 0};
    const std::vector<uint8_t> ior = fromHex(kBigEndianIor.substr(4 + 8));
    body.insert(body.end(), ior.begin(), ior.end());
    OrbStream in(body, false, 1);
    const Ior read = readIor(in);
    EXPECT_EQ(read.typeId, "My special object");
    ASSERT_EQ(read.profiles.size(), 1u);
    EXPECT_EQ(in.remaining(), 0u);

    // A profile count that does not fit the data raises MARSHAL.
    for (const char* count : {"7fffffff", "ffffffff", "00000001"}) {
        SCOPED_TRACE(count);
        OrbStream shortStream(fromHex(std::string("0000000100000000") + count), false, 0);
        expectSystemException([&] { readIor(shortStream); }, SystemExceptionKind::MARSHAL,
                              CompletionStatus::Yes);
    }
}

TEST(CharCodeSets, Offers) {
    const CharCodeSets latin1Only{0x00010001u, {}};
    const CharCodeSets utf8Native{0x05010001u, {0x00010001u}};
    const CharCodeSets other{0x00010020u, {0x00010109u, 0x05010001u}};
    EXPECT_TRUE(latin1Only.offers(CharCodeSet::Latin1));
    EXPECT_FALSE(latin1Only.offers(CharCodeSet::Utf8));
    EXPECT_TRUE(utf8Native.offers(CharCodeSet::Utf8));
    EXPECT_TRUE(utf8Native.offers(CharCodeSet::Latin1));
    EXPECT_TRUE(other.offers(CharCodeSet::Utf8));
    EXPECT_FALSE(other.offers(CharCodeSet::Latin1));
}

}  // namespace
