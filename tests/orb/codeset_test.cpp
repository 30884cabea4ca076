// Char code sets: ISO-8859-1 and UTF-8 on the wire, conversion failures and
// the rejection of malformed UTF-8.
#include "tests/support/byte_helpers.hpp"
#include "tests/support/expect_error.hpp"

#include "orb/base/orb_system_exception.hpp"
#include "orb/cdr/orb_codeset.hpp"
#include "orb/cdr/orb_stream.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace quorvel::orb;
using namespace quorvel::test;

namespace {

const std::string kGruesse =
    "Gr\xC3\xBC\xC3\x9F"
    "e";  // "Grüße" in UTF-8

TEST(CharCodeSetLatin1, GermanTextGoesOutAsSingleOctets) {
    EXPECT_EQ(encodeChars(kGruesse, CharCodeSet::Latin1), "\x47\x72\xFC\xDF\x65");

    OrbStream out;
    ASSERT_EQ(out.charCodeSet(), CharCodeSet::Latin1);
    out.writeString(kGruesse);
    EXPECT_EQ(out.bytes(), join({hostUInt32(6), {0x47, 0x72, 0xFC, 0xDF, 0x65, 0x00}}));
    EXPECT_TRUE(out.wroteNonAscii());

    OrbStream in(Bytes{0, 0, 0, 6, 0x47, 0x72, 0xFC, 0xDF, 0x65, 0x00}, false);
    EXPECT_EQ(in.readString(), kGruesse);
}

TEST(CharCodeSetLatin1, EveryOctetDecodesAndEncodesBack) {
    std::string all;
    for (int octet = 1; octet < 256; ++octet) {
        all.push_back(static_cast<char>(octet));
    }
    const std::string utf8 = decodeChars(all, CharCodeSet::Latin1);
    EXPECT_EQ(utf8.size(), 127u + 2 * 128u);
    EXPECT_EQ(decodeChars(utf8, CharCodeSet::Utf8), utf8);  // valid UTF-8
    EXPECT_EQ(encodeChars(utf8, CharCodeSet::Latin1), all);
}

TEST(CharCodeSetLatin1, CharactersOutsideRaiseDataConversionAndWriteNothing) {
    struct Case {
        std::string text;
        const char* named;
    };
    const Case cases[] = {
        {"price \xE2\x82\xAC", "U+20AC"},  // euro sign
        {"\xCE\xA9", "U+03A9"},            // omega
        {"\xC4\x80", "U+0100"},            // first beyond Latin-1
        {"\xF0\x9D\x84\x9E", "U+1D11E"},   // musical G clef
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        OrbStream out;
        out.writeOctet(0x01);
        const auto error = errorOf([&] { out.writeString(c.text); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), SystemExceptionKind::DATA_CONVERSION);
        EXPECT_EQ(error->minor(), OrbMinor::kCharNotInCodeSet);
        EXPECT_EQ(error->completed(), CompletionStatus::No);
        EXPECT_NE(error->description().find(c.named), std::string::npos) << error->description();
        EXPECT_NE(error->description().find("ISO-8859-1"), std::string::npos);
        EXPECT_EQ(out.bytes(), Bytes{0x01});
        EXPECT_FALSE(out.wroteNonAscii());
    }
}

TEST(CharCodeSetUtf8, PassesAnyCharacterBothWays) {
    OrbStream out;
    out.setCharCodeSet(CharCodeSet::Utf8);
    out.writeString("\xE2\x82\xAC");  // euro sign
    EXPECT_EQ(out.bytes(), join({hostUInt32(4), {0xE2, 0x82, 0xAC, 0x00}}));
    EXPECT_TRUE(out.wroteNonAscii());

    OrbStream in(Bytes{0, 0, 0, 5, 0xF0, 0x9D, 0x84, 0x9E, 0x00}, false);
    in.setCharCodeSet(CharCodeSet::Utf8);
    EXPECT_EQ(in.readString(), "\xF0\x9D\x84\x9E");
}

TEST(CharCodeSetUtf8, MalformedUtf8RaisesDataConversion) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"overlong slash", "a\xC0\xAF"},
        {"overlong three octets", "\xE0\x80\xAF"},
        {"overlong four octets", "\xF0\x8F\xBF\xBF"},
        {"surrogate", "\xED\xA0\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
        {"truncated", "ok\xE2\x82"},
        {"stray continuation", "\x80"},
        {"octet FF", "\xFF"},
        {"lead without continuation", "\xC3("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const CharCodeSet codeSet : {CharCodeSet::Latin1, CharCodeSet::Utf8}) {
            OrbStream out;
            out.setCharCodeSet(codeSet);
            const auto error = errorOf([&] { out.writeString(c.text); });
            ASSERT_TRUE(error);
            EXPECT_EQ(error->kind(), SystemExceptionKind::DATA_CONVERSION);
            EXPECT_TRUE(out.bytes().empty());
        }
        const auto received = errorOf([&] { decodeChars(c.text, CharCodeSet::Utf8); });
        ASSERT_TRUE(received);
        EXPECT_EQ(received->kind(), SystemExceptionKind::DATA_CONVERSION);
    }
}

TEST(CharCodeSet, IsAsciiLooksAtEveryOctet) {
    EXPECT_TRUE(isAscii(""));
    EXPECT_TRUE(isAscii(std::string("a\0\x7F", 3)));
    EXPECT_FALSE(isAscii("abc\x80"));
    EXPECT_FALSE(isAscii(kGruesse));
}

}  // namespace
