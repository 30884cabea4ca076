// CDR streams on bytes: primitives in both byte orders, alignment from the
// origin and from segments, relocation, strings, octet sequences,
// encapsulations and the checks against lengths read from the wire.
#include "tests/support/byte_helpers.hpp"
#include "tests/support/expect_error.hpp"

#include "orb/base/orb_system_exception.hpp"
#include "orb/cdr/orb_stream.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace quorvel::orb;
using namespace quorvel::test;

namespace {

Bytes reversed(Bytes bytes) {
    std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

// ---------------------------------------------------------------------------
// Primitives

struct PrimitiveCase {
    const char* name;
    Bytes bigEndian;  // the value's octets, most significant first
    uint64_t bits;    // the value's bit pattern, zero-extended
    std::function<uint64_t(OrbStream&)> read;
    std::function<void(OrbStream&, uint64_t)> write;
};

const std::vector<PrimitiveCase>& primitiveCases() {
    static const std::vector<PrimitiveCase> cases = {
        {"boolean",
         {0x01},
         1,
         [](OrbStream& s) { return uint64_t{s.readBoolean()}; },
         [](OrbStream& s, uint64_t v) { s.writeBoolean(v != 0); }},
        {"octet",
         {0xA5},
         0xA5,
         [](OrbStream& s) { return uint64_t{s.readOctet()}; },
         [](OrbStream& s, uint64_t v) { s.writeOctet(static_cast<uint8_t>(v)); }},
        {"short",
         {0xFF, 0x85},
         0xFF85,
         [](OrbStream& s) { return uint64_t{static_cast<uint16_t>(s.readShort())}; },
         [](OrbStream& s, uint64_t v) { s.writeShort(static_cast<int16_t>(v)); }},
        {"ushort",
         {0xBE, 0xEF},
         0xBEEF,
         [](OrbStream& s) { return uint64_t{s.readUShort()}; },
         [](OrbStream& s, uint64_t v) { s.writeUShort(static_cast<uint16_t>(v)); }},
        {"long",
         {0xFF, 0xFF, 0xFF, 0xFE},
         0xFFFFFFFE,
         [](OrbStream& s) { return uint64_t{static_cast<uint32_t>(s.readLong())}; },
         [](OrbStream& s, uint64_t v) { s.writeLong(static_cast<int32_t>(v)); }},
        {"ulong",
         {0x89, 0xAB, 0xCD, 0xEF},
         0x89ABCDEF,
         [](OrbStream& s) { return uint64_t{static_cast<uint32_t>(s.readULong())}; },
         [](OrbStream& s, uint64_t v) { s.writeULong(static_cast<int32_t>(v)); }},
        {"uint32",
         {0x01, 0x02, 0x03, 0x04},
         0x01020304,
         [](OrbStream& s) { return uint64_t{s.readUInt32()}; },
         [](OrbStream& s, uint64_t v) { s.writeUInt32(static_cast<uint32_t>(v)); }},
        {"longlong",
         {0x80, 0, 0, 0, 0, 0, 0, 0x01},
         0x8000000000000001,
         [](OrbStream& s) { return static_cast<uint64_t>(s.readLongLong()); },
         [](OrbStream& s, uint64_t v) { s.writeLongLong(static_cast<int64_t>(v)); }},
        {"ulonglong",
         {1, 2, 3, 4, 5, 6, 7, 8},
         0x0102030405060708,
         [](OrbStream& s) { return s.readULongLong(); },
         [](OrbStream& s, uint64_t v) { s.writeULongLong(v); }},
    };
    return cases;
}

// An octet 0x5A in front, so that the value needs its padding.
Bytes withLeadingOctet(const Bytes& value) {
    Bytes bytes = {0x5A};
    bytes.insert(bytes.end(), value.size() > 1 ? value.size() - 1 : 0, 0x00);
    return join({bytes, value});
}

TEST(CdrStreamPrimitives, ReadBothByteOrdersAfterPadding) {
    for (const PrimitiveCase& c : primitiveCases()) {
        SCOPED_TRACE(c.name);
        for (const bool little : {false, true}) {
            SCOPED_TRACE(little ? "little endian" : "big endian");
            const Bytes bytes = withLeadingOctet(little ? reversed(c.bigEndian) : c.bigEndian);
            OrbStream in(bytes, little);
            EXPECT_EQ(in.readOctet(), 0x5A);
            EXPECT_EQ(c.read(in), c.bits);
            EXPECT_EQ(in.position(), bytes.size());
            EXPECT_EQ(in.remaining(), 0u);
        }
    }
}

TEST(CdrStreamPrimitives, WriteHostOrderWithZeroPadding) {
    for (const PrimitiveCase& c : primitiveCases()) {
        SCOPED_TRACE(c.name);
        OrbStream out;
        EXPECT_EQ(out.littleEndian(), kHostLittle);
        out.writeOctet(0x5A);
        c.write(out, c.bits);
        const Bytes expected = withLeadingOctet(kHostLittle ? reversed(c.bigEndian) : c.bigEndian);
        EXPECT_EQ(out.bytes(), expected);

        OrbStream back(out.bytes(), out.littleEndian());
        back.readOctet();
        EXPECT_EQ(c.read(back), c.bits);
    }
}

TEST(CdrStreamPrimitives, BooleanReadsAnyNonZeroOctetAsTrue) {
    OrbStream in(Bytes{0x00, 0x02, 0xFF}, false);
    EXPECT_FALSE(in.readBoolean());
    EXPECT_TRUE(in.readBoolean());
    EXPECT_TRUE(in.readBoolean());
}

TEST(CdrStreamPrimitives, TruncatedReadsRaiseMarshalNamingTheReader) {
    struct Case {
        const char* reader;
        Bytes bytes;
        std::function<void(OrbStream&)> read;
    };
    const Case cases[] = {
        {"readOctet", {}, [](OrbStream& s) { s.readOctet(); }},
        {"readShort", {0x01}, [](OrbStream& s) { s.readShort(); }},
        {"readULong", {0x01, 0x02, 0x03}, [](OrbStream& s) { s.readULong(); }},
        {"readLongLong", {1, 2, 3, 4, 5, 6, 7}, [](OrbStream& s) { s.readLongLong(); }},
        // The padding is present but the value is not.
        {"readUInt32",
         {0x01, 0x00, 0x00, 0x00, 0x07},
         [](OrbStream& s) {
             s.readOctet();
             s.readUInt32();
         }},
        {"readOctets", {0x01, 0x02}, [](OrbStream& s) { s.readOctets(3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reader);
        OrbStream in(c.bytes, false);
        const auto error = errorOf([&] { c.read(in); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), SystemExceptionKind::MARSHAL);
        EXPECT_EQ(error->minor(), OrbMinor::kTruncated);
        EXPECT_EQ(error->completed(), CompletionStatus::Yes);
        EXPECT_NE(error->description().find(c.reader), std::string::npos) << error->description();
    }
}

// ---------------------------------------------------------------------------
// Alignment

TEST(CdrStreamAlignment, WritingCountsFromTheOrigin) {
    struct Case {
        size_t origin;
        size_t sizeAfterULong;     // octet, padding, ulong
        size_t sizeAfterLongLong;  // octet, padding, longlong
    };
    const Case cases[] = {{0, 8, 16}, {1, 7, 15}, {3, 5, 13}, {4, 8, 12}, {7, 5, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE("origin " + std::to_string(c.origin));
        OrbStream withULong(nullptr, c.origin);
        EXPECT_EQ(withULong.origin(), c.origin);
        withULong.writeOctet(0xAA);
        withULong.writeULong(1);
        EXPECT_EQ(withULong.bytes().size(), c.sizeAfterULong);

        OrbStream withLongLong(nullptr, c.origin);
        withLongLong.writeOctet(0xAA);
        withLongLong.writeULongLong(1);
        EXPECT_EQ(withLongLong.bytes().size(), c.sizeAfterLongLong);
    }
}

TEST(CdrStreamAlignment, ExplicitAlignPadsWithZeroOctets) {
    OrbStream out(nullptr, 0);
    out.writeOctet(0xAA);
    out.align(8);
    out.writeOctet(0xBB);
    out.align(2);
    out.align(1);
    EXPECT_EQ(out.bytes(), (Bytes{0xAA, 0, 0, 0, 0, 0, 0, 0, 0xBB, 0}));

    OrbStream in(out.bytes(), kHostLittle);
    in.readOctet();
    in.align(8);
    EXPECT_EQ(in.position(), 8u);
    EXPECT_EQ(in.readOctet(), 0xBB);
    in.align(2);
    EXPECT_EQ(in.remaining(), 0u);
}

TEST(CdrStreamAlignment, ReadingPaddingPastTheEndRaisesMarshal) {
    OrbStream in(Bytes{0x01, 0x00}, false);
    in.readOctet();
    const auto error = errorOf([&] { in.align(4); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), SystemExceptionKind::MARSHAL);
    EXPECT_EQ(in.position(), 1u);
}

TEST(CdrStreamAlignment, SegmentsCountFromTheirBase) {
    // Up to position 8 alignment counts from 0; from 9 on from 9, as in a
    // message reassembled from fragments.
    const Bytes bytes = {
        0x11, 0,    0,    0,     // octet, padding
        0x00, 0x00, 0x00, 0x07,  // ulong at 4
        0x22,                    // octet at 8
        0x00, 0x00, 0x00, 0x09,  // ulong at 9: aligned for base 9
        0x33, 0,    0,    0,     // octet at 13, padding to 17
        0x00, 0x00, 0x00, 0x11,  // ulong at 17
    };
    OrbStream in(bytes, false);
    in.addAlignmentSegment(9, 9);
    EXPECT_EQ(in.readOctet(), 0x11);
    EXPECT_EQ(in.readULong(), 7);
    EXPECT_EQ(in.readOctet(), 0x22);
    EXPECT_EQ(in.readULong(), 9);
    EXPECT_EQ(in.readOctet(), 0x33);
    EXPECT_EQ(in.readULong(), 0x11);
    EXPECT_EQ(in.remaining(), 0u);
}

TEST(CdrStreamAlignment, ReadingStartsAtTheGivenPosition) {
    OrbStream in(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x2A}, false, 4);
    EXPECT_EQ(in.position(), 4u);
    EXPECT_EQ(in.readUShort(), 42);
}

// ---------------------------------------------------------------------------
// Relocation

TEST(CdrStreamRelocation, PaddingIsRecomputedForTheNewOrigin) {
    const Bytes value = hostUInt32(0x01020304);
    OrbStream atZero(nullptr, 0);
    atZero.writeOctet(0xAA);
    atZero.writeULong(0x01020304);
    ASSERT_EQ(atZero.bytes(), join({{0xAA, 0, 0, 0}, value}));

    EXPECT_EQ(atZero.bytesAlignedAt(4), atZero.bytes());
    EXPECT_EQ(atZero.bytesAlignedAt(1), join({{0xAA, 0, 0}, value}));
    EXPECT_EQ(atZero.bytesAlignedAt(3), join({{0xAA}, value}));
    EXPECT_EQ(atZero.bytesAlignedAt(8), atZero.bytes());

    // Written with no padding at origin 3; at 0 the ulong needs three octets.
    OrbStream atThree(nullptr, 3);
    atThree.writeOctet(0xAA);
    atThree.writeULong(0x01020304);
    ASSERT_EQ(atThree.bytes(), join({{0xAA}, value}));
    EXPECT_EQ(atThree.bytesAlignedAt(0), join({{0xAA, 0, 0, 0}, value}));
}

TEST(CdrStreamRelocation, EveryMarkMovesAndTheBodyReadsBackAtTheNewOrigin) {
    OrbStream out(nullptr, 0);
    out.writeOctet(0xAA);
    out.writeULongLong(0x1122334455667788);  // 7 octets of padding at 0
    out.writeShort(-2);
    out.writeString("xy");
    const Bytes moved = out.bytesAlignedAt(4);
    // octet, 3 padding, longlong, short, 2 padding, string 4 + 3
    EXPECT_EQ(moved.size(), 1u + 3 + 8 + 2 + 2 + 4 + 3);

    // Read back as it stands behind a 4-octet header.
    const Bytes message = join({{0xEE, 0xEE, 0xEE, 0xEE}, moved});
    OrbStream in(message, kHostLittle, 4);
    EXPECT_EQ(in.readOctet(), 0xAA);
    EXPECT_EQ(in.readULongLong(), 0x1122334455667788u);
    EXPECT_EQ(in.readShort(), -2);
    EXPECT_EQ(in.readString(), "xy");
    EXPECT_EQ(in.remaining(), 0u);
}

// ---------------------------------------------------------------------------
// Strings

TEST(CdrStreamStrings, WrittenAsLengthCharsAndZero) {
    OrbStream out;
    out.writeString("abc");
    out.writeString("");
    const Bytes expected =
        join({hostUInt32(4), bytesOf(std::string("abc\0", 4)), hostUInt32(1), {0x00}});
    EXPECT_EQ(out.bytes(), expected);
    EXPECT_FALSE(out.wroteNonAscii());
}

TEST(CdrStreamStrings, ReadFromBigEndianBytes) {
    const std::string wire(
        "\0\0\0\x04"
        "abc\0"
        "\0\0\0\x01\0",
        13);
    OrbStream in(bytesOf(wire), false);
    EXPECT_EQ(in.readString(), "abc");
    EXPECT_EQ(in.position(), 8u);
    EXPECT_EQ(in.readString(), "");
    EXPECT_EQ(in.remaining(), 0u);
}

TEST(CdrStreamStrings, MalformedStringsRaiseMarshal) {
    struct Case {
        const char* name;
        std::string wire;
        uint32_t minor;
    };
    const Case cases[] = {
        {"no terminating zero",
         std::string("\0\0\0\x04"
                     "abcd",
                     8),
         OrbMinor::kNoTerminator},
        {"length 0", std::string("\0\0\0\0", 4), OrbMinor::kNoTerminator},
        {"length far past the data",
         std::string("\xFF\xFF\xFF\xF0"
                     "abc",
                     7),
         OrbMinor::kBadLengthOnWire},
        {"length one past the data",
         std::string("\0\0\0\x05"
                     "abc\0",
                     8),
         OrbMinor::kBadLengthOnWire},
        {"length cut short", std::string("\0\0", 2), OrbMinor::kTruncated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrbStream in(bytesOf(c.wire), false);
        const auto error = errorOf([&] { in.readString(); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), SystemExceptionKind::MARSHAL);
        EXPECT_EQ(error->minor(), c.minor);
        EXPECT_EQ(error->completed(), CompletionStatus::Yes);
        EXPECT_EQ(in.position(), 0u);
    }
}

// ---------------------------------------------------------------------------
// Octet sequences

TEST(CdrStreamOctets, SequenceRoundTripAndBadLength) {
    OrbStream out;
    out.writeOctet(0x01);
    out.writeOctetSeq({0xDE, 0xAD, 0xBE});
    EXPECT_EQ(out.bytes(), join({{0x01, 0, 0, 0}, hostUInt32(3), {0xDE, 0xAD, 0xBE}}));

    OrbStream in(out.bytes(), kHostLittle);
    in.readOctet();
    EXPECT_EQ(in.readOctetSeq(), (Bytes{0xDE, 0xAD, 0xBE}));

    OrbStream bad(Bytes{0x7F, 0xFF, 0xFF, 0xFF, 0x01}, false);
    const auto error = errorOf([&] { bad.readOctetSeq(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), SystemExceptionKind::MARSHAL);
    EXPECT_EQ(error->minor(), OrbMinor::kBadLengthOnWire);
}

// A long sequence is read whole and right wherever it stands in the stream;
// one that is most of the stream takes the stream's octets over, so the
// stream keeps only what follows it.
TEST(CdrStreamOctets, LongSequencesReadWholeWhereverTheyStand) {
    struct Row {
        const char* name;
        size_t before;  // other octets in front
        size_t length;  // of the long sequence
        size_t after;   // octets of another sequence behind
        bool takesOver;
    };
    const Row rows[] = {
        {"most of the stream, at its end", 0, 1'000'000, 0, true},
        {"most of the stream, more behind it", 3, 1'000'000, 5000, true},
        {"behind a longer part", 2'000'000, 1'000'000, 16, false},
        {"just long enough to be read apart", 0, 256 * 1024, 0, true},
    };
    const auto pattern = [](size_t n, uint8_t seed) {
        Bytes octets(n);
        for (size_t i = 0; i < n; ++i) octets[i] = static_cast<uint8_t>(i * 7 + seed);
        return octets;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Bytes front = pattern(row.before, 1);
        const Bytes run = pattern(row.length, 2);
        const Bytes back = pattern(row.after, 3);
        OrbStream out;
        out.writeOctets(front.data(), front.size());
        out.writeOctetSeq(run);
        out.writeOctetSeq(back);
        out.writeULong(0x5EA1ED);

        OrbStream in(out.bytes(), kHostLittle);
        EXPECT_EQ(in.readOctets(front.size()), front);
        EXPECT_EQ(in.readOctetSeq(), run);
        EXPECT_EQ(in.position(), front.size() + (4 - front.size() % 4) % 4 + 4 + run.size());
        if (row.takesOver) {
            EXPECT_LT(in.bytes().size(), run.size()) << "the stream still holds the run";
        } else {
            EXPECT_EQ(in.bytes().size(), out.bytes().size());
        }
        EXPECT_EQ(in.readOctetSeq(), back);
        EXPECT_EQ(in.readULong(), 0x5EA1ED);
        EXPECT_EQ(in.remaining(), 0u);
        EXPECT_EQ(in.received(), out.bytes().size());
    }

    // A long length past the data leaves the position where it was.
    Bytes cut = join({hostUInt32(1'000'000), Bytes(999'999, 0xAB)});
    OrbStream in(cut, kHostLittle);
    const auto error = errorOf([&] { in.readOctetSeq(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), SystemExceptionKind::MARSHAL);
    EXPECT_EQ(error->minor(), OrbMinor::kBadLengthOnWire);
    EXPECT_EQ(in.position(), 0u);
}

// ---------------------------------------------------------------------------
// Encapsulations

TEST(CdrStreamEncapsulation, BigEndianInsideLittleEndian) {
    // The longlong stands at offset 8 of the encapsulation, which is offset
    // 12 of the outer stream: alignment must count from the encapsulation.
    const Bytes enc = {
        0x00, 0,    0,    0,    0,    0,    0,    0,     // big endian, padding
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02,  // longlong 0x102
        0x00, 0x00, 0x00, 0x02, 'x',  0x00,              // string "x"
    };
    const Bytes outer = join({{static_cast<uint8_t>(enc.size()), 0, 0, 0}, enc, {0x77}});

    OrbStream in(outer, true);
    in.setCharCodeSet(CharCodeSet::Utf8);
    OrbStream inner = in.readEncapsulation();
    EXPECT_EQ(in.position(), 4 + enc.size());
    EXPECT_EQ(in.readOctet(), 0x77);

    EXPECT_FALSE(inner.littleEndian());
    EXPECT_EQ(inner.position(), 1u);
    EXPECT_EQ(inner.bytes(), enc);
    EXPECT_EQ(inner.charCodeSet(), CharCodeSet::Utf8);
    EXPECT_EQ(inner.readLongLong(), 0x102);
    EXPECT_EQ(inner.readString(), "x");
    EXPECT_EQ(inner.remaining(), 0u);
}

TEST(CdrStreamEncapsulation, WrittenAndReadBack) {
    OrbStream enc = OrbStream::encapsulation();
    ASSERT_EQ(enc.bytes(), (Bytes{static_cast<uint8_t>(kHostLittle ? 1 : 0)}));
    enc.writeULong(42);
    enc.writeString("x");
    EXPECT_EQ(enc.bytes().size(), 1u + 3 + 4 + 4 + 2);

    OrbStream out;
    out.writeOctet(0x07);
    out.writeEncapsulation(enc);
    EXPECT_EQ(out.bytes(), join({{0x07, 0, 0, 0}, hostUInt32(14), enc.bytes()}));

    OrbStream in(out.bytes(), kHostLittle);
    in.readOctet();
    OrbStream inner = in.readEncapsulation();
    EXPECT_EQ(inner.readULong(), 42);
    EXPECT_EQ(inner.readString(), "x");
    EXPECT_EQ(in.remaining(), 0u);
}

TEST(CdrStreamEncapsulation, WrittenInAChosenByteOrder) {
    for (const bool little : {false, true}) {
        SCOPED_TRACE(little ? "little-endian" : "big-endian");
        OrbStream enc = OrbStream::encapsulation(nullptr, little);
        enc.writeUShort(0x270F);
        enc.writeULong(0x12);
        enc.writeLongLong(0x0102030405060708);
        const Bytes ushort = {0x27, 0x0F};
        const Bytes ulong = {0, 0, 0, 0x12};
        const Bytes longlong = {1, 2, 3, 4, 5, 6, 7, 8};
        EXPECT_EQ(enc.bytes(), join({{static_cast<uint8_t>(little ? 1 : 0), 0},
                                     little ? reversed(ushort) : ushort,
                                     little ? reversed(ulong) : ulong,
                                     little ? reversed(longlong) : longlong}));
        OrbStream in(enc.bytes(), little, 1);
        EXPECT_EQ(in.readUShort(), 0x270F);
        EXPECT_EQ(in.readULong(), 0x12);
        EXPECT_EQ(in.readLongLong(), 0x0102030405060708);
    }
}

TEST(CdrStreamEncapsulation, MalformedEncapsulationsRaiseMarshal) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty", {0, 0, 0, 0}},
        {"byte order octet 2", {0, 0, 0, 2, 0x02, 0x00}},
        {"length past the data", {0, 0, 0, 9, 0x00, 0x00}},
        {"length cut short", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrbStream in(c.bytes, false);
        const auto error = errorOf([&] { in.readEncapsulation(); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), SystemExceptionKind::MARSHAL);
        EXPECT_EQ(in.position(), 0u);
    }
}

// ---------------------------------------------------------------------------
// Counts read from the wire

TEST(CdrStreamCheckCount, AgainstTheRemainingOctets) {
    struct Case {
        uint32_t count;
        size_t minBytesEach;
        bool fits;
    };
    // Eight octets remain. Counts are unsigned: 2^31 and above never fit.
    const Case cases[] = {
        {0x80000000u, 0, false},
        {0xFFFFFFFFu, 4, false},
        {0, 4, true},
        {2, 4, true},
        {8, 1, true},
        {3, 4, false},
        {9, 1, false},
        {1, 9, false},
        // 2^30 * 2^34 wraps to 0 in 64 bits; must still fail.
        {1 << 30, size_t{1} << 34, false},
    };
    OrbStream in(Bytes(12, 0), false, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " x " + std::to_string(c.minBytesEach));
        const auto error = errorOf([&] { in.checkCount(c.count, c.minBytesEach); });
        EXPECT_EQ(!error.has_value(), c.fits);
        if (error) {
            EXPECT_EQ(error->kind(), SystemExceptionKind::MARSHAL);
            EXPECT_EQ(error->minor(), OrbMinor::kBadLengthOnWire);
            EXPECT_NE(error->description().find(std::to_string(c.count)), std::string::npos)
                << "names the count: " << error->description();
        }
    }
}

}  // namespace
