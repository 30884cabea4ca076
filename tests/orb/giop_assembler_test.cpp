// The message assembler without a socket: the same message however the
// octets are cut, the octets of the next message left alone, alignment
// segments only where fragment data aligns differently, and the cap
// charged for every fragment.
#include "tests/support/byte_helpers.hpp"
#include "tests/support/expect_error.hpp"
#include "tests/support/scripted_giop_server.hpp"

#include "orb/base/orb_system_exception.hpp"
#include "orb/transport/giop_assembler.hpp"

#include <gtest/gtest.h>

using namespace quorvel::orb;
using namespace quorvel::test;

namespace {

RecordedRequest requestOf(uint8_t minor, uint32_t id) {
    RecordedRequest request;
    request.minor = minor;
    request.requestId = id;
    return request;
}

// A reply whose body is a count and that many (string, long long) pairs.
Bytes replyOctets(uint8_t minor, size_t chunk, int count = 40) {
    return ScriptedReply::noException([count](OrbStream& out) {
               out.writeULong(count);
               for (int i = 0; i < count; ++i) {
                   out.writeString("component" + std::to_string(i));
                   out.writeLongLong(i * 7919LL);
               }
           })
        .fragmented(chunk)
        .render(requestOf(minor, 5));
}

// Feeds octets in steps of step octets until a message is done.
ReceivedMessage assemble(const Bytes& octets, size_t step, size_t* taken = nullptr,
                         size_t cap = giop::kDefaultMaxMessageSize) {
    GiopAssembler assembler(cap, "peer");
    size_t at = 0;
    while (!assembler.done()) {
        if (at >= octets.size()) throw std::runtime_error("the octets ended first");
        const size_t n = std::min(step, octets.size() - at);
        at += assembler.feed(octets.data() + at, n);
    }
    if (taken) *taken = at;
    return assembler.take();
}

// The same, handed out as it arrives: the first message once it is there,
// then the data of later fragments appended to its bytes.
ReceivedMessage assembleStreamed(const Bytes& octets, size_t step) {
    GiopAssembler assembler(giop::kDefaultMaxMessageSize, "peer");
    size_t at = 0;
    auto next = [&](auto&& feed) {
        if (at >= octets.size()) throw std::runtime_error("the octets ended first");
        at += feed(octets.data() + at, std::min(step, octets.size() - at));
    };
    while (!assembler.headReady()) {
        next([&](const uint8_t* data, size_t n) { return assembler.feed(data, n); });
    }
    ReceivedMessage message = assembler.takeHead();
    while (assembler.receiving() && !assembler.done()) {
        next([&](const uint8_t* data, size_t n) {
            return assembler.feedMore(message.bytes, 0, data, n);
        });
        for (const auto& segment : assembler.takeSegments()) message.segments.push_back(segment);
    }
    return message;
}

void expectBody(ReceivedMessage message, int count = 40) {
    const uint8_t minor = message.header.minor;
    OrbStream in = std::move(message).stream();
    giop::readReplyHeader(in, minor);
    ASSERT_EQ(in.readULong(), count);
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(in.readString(), "component" + std::to_string(i));
        ASSERT_EQ(in.readLongLong(), i * 7919LL);
    }
    EXPECT_EQ(in.remaining(), 0u);
}

// GIOP 1.1 header with the more-fragments bit as given, big-endian.
Bytes header11(uint8_t type, uint32_t size, bool more) {
    Bytes bytes = {'G', 'I', 'O', 'P', 1, 1, static_cast<uint8_t>(more ? 0x02 : 0x00), type};
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(size >> shift));
    return bytes;
}

}  // namespace

TEST(GiopAssembler, SameMessageHoweverTheOctetsAreCut) {
    for (const uint8_t minor : {uint8_t{0}, uint8_t{1}, uint8_t{2}}) {
        for (const size_t chunk : {size_t{0}, size_t{8}, size_t{24}}) {
            const Bytes octets = replyOctets(minor, chunk);
            const ReceivedMessage whole = assemble(octets, octets.size());
            for (const size_t step : {size_t{1}, size_t{3}, size_t{13}}) {
                SCOPED_TRACE("GIOP 1." + std::to_string(minor) + " chunk " + std::to_string(chunk) +
                             " step " + std::to_string(step));
                const ReceivedMessage message = assemble(octets, step);
                EXPECT_EQ(message.bytes, whole.bytes);
                EXPECT_EQ(message.header.type, giop::kReply);
                expectBody(message);
            }
        }
    }
}

TEST(GiopAssembler, HandedOutAsItArrivesItIsTheSameMessage) {
    const Bytes misaligned = join({
        header11(giop::kReply, 17, true),
        {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0},  // no contexts, id 1, NO_EXCEPTION
        {0, 0, 0, 2, 5},
        header11(giop::kFragment, 4, false),
        {0, 0, 0, 7},  // fragment data four octets off: a segment
    });
    std::vector<std::pair<std::string, Bytes>> messages = {{"misaligned GIOP 1.1", misaligned}};
    for (const uint8_t minor : {uint8_t{1}, uint8_t{2}}) {
        for (const size_t chunk : {size_t{0}, size_t{8}, size_t{24}}) {
            messages.emplace_back("GIOP 1." + std::to_string(minor) + " chunk " +
                                      std::to_string(chunk),
                                  replyOctets(minor, chunk));
        }
    }
    for (const auto& [name, octets] : messages) {
        const ReceivedMessage whole = assemble(octets, octets.size());
        for (const size_t step : {size_t{1}, size_t{3}, size_t{13}, octets.size()}) {
            SCOPED_TRACE(name + " step " + std::to_string(step));
            const ReceivedMessage streamed = assembleStreamed(octets, step);
            EXPECT_EQ(streamed.bytes, whole.bytes);
            EXPECT_EQ(streamed.segments, whole.segments);
        }
    }
    ASSERT_EQ(assemble(misaligned, misaligned.size()).segments.size(), 1u);
}

TEST(GiopAssembler, LeavesTheNextMessageAlone) {
    const Bytes first = replyOctets(2, 16);
    const Bytes second = replyOctets(2, 0, 3);
    const Bytes both = join({first, second});
    size_t taken = 0;
    const ReceivedMessage message = assemble(both, both.size(), &taken);
    EXPECT_EQ(taken, first.size());
    expectBody(message);
    expectBody(assemble(Bytes(both.begin() + static_cast<std::ptrdiff_t>(taken), both.end()), 7),
               3);
}

// GIOP 1.1 fragment data aligns within its fragment: a fragment that
// starts at another offset modulo 8 makes a segment, others none.
TEST(GiopAssembler, SegmentsOnlyWhereAlignmentChanges) {
    const Bytes misaligned = join({
        header11(giop::kReply, 17, true),
        {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0},  // no contexts, id 1, NO_EXCEPTION
        {0, 0, 0, 2, 5},                       // ulong 2, octet 5: ends at 29
        header11(giop::kFragment, 0, true),    // empty: no segment
        header11(giop::kFragment, 4, false),
        {0, 0, 0, 7},  // ulong 7 at fragment offset 12
    });
    ASSERT_EQ(assemble(misaligned, misaligned.size()).segments, assemble(misaligned, 5).segments);
    ReceivedMessage message = assemble(misaligned, 5);
    ASSERT_EQ(message.segments.size(), 1u);
    EXPECT_EQ(message.segments[0].first, 29u);
    OrbStream in = std::move(message).stream();
    giop::readReplyHeader(in, 1);
    EXPECT_EQ(in.readULong(), 2);
    EXPECT_EQ(in.readOctet(), 5);
    EXPECT_EQ(in.readULong(), 7);

    EXPECT_TRUE(assemble(replyOctets(1, 8), 64).segments.empty());
    EXPECT_TRUE(assemble(replyOctets(2, 8), 64).segments.empty());
}

TEST(GiopAssembler, BrokenFragmentStreamsRaiseMarshal) {
    const Bytes start = join({header11(giop::kReply, 12, true), Bytes(12, 0)});
    Bytes emptyFragments = start;
    for (int i = 0; i < 1000; ++i) {
        const Bytes empty = header11(giop::kFragment, 0, true);
        emptyFragments.insert(emptyFragments.end(), empty.begin(), empty.end());
    }
    Bytes otherRequest = replyOctets(2, 8);
    otherRequest[16 + 12 + 3] ^= 1;  // the request id of the first Fragment
    struct Case {
        const char* what;
        Bytes octets;
        size_t cap;
        uint32_t minor;
    };
    const Case cases[] = {
        {"not GIOP", bytesOf("JUNK AND MORE"), giop::kDefaultMaxMessageSize, OrbMinor::kNotGiop},
        {"announced past the cap", header11(giop::kReply, 1001, false), 1000,
         OrbMinor::kMessageTooLarge},
        {"empty fragments past the cap", emptyFragments, 1000, OrbMinor::kMessageTooLarge},
        {"interrupted by a Request", join({start, header11(giop::kRequest, 0, false)}),
         giop::kDefaultMaxMessageSize, 0},
        {"fragment of another request", otherRequest, giop::kDefaultMaxMessageSize, 0},
    };
    for (const Case& c : cases) {
        // Fed in small steps and all at once, which takes whole fragments
        // in one pass.
        for (const size_t step : {size_t{10}, c.octets.size()}) {
            SCOPED_TRACE(std::string(c.what) + " step " + std::to_string(step));
            const auto error = errorOf([&] { assemble(c.octets, step, nullptr, c.cap); });
            ASSERT_TRUE(error);
            EXPECT_EQ(error->kind(), SystemExceptionKind::MARSHAL) << error->what();
            EXPECT_EQ(error->minor(), c.minor) << error->what();
        }
    }
}

// A CloseConnection in the middle of a fragmented reply is what the
// caller gets: the peer gave up on the reply.
TEST(GiopAssembler, CloseConnectionEndsAFragmentedReply) {
    const Bytes octets = join({header11(giop::kReply, 12, true), Bytes(12, 0),
                               header11(giop::kCloseConnection, 0, false)});
    for (const size_t step : {size_t{4}, octets.size()}) {
        const ReceivedMessage message = assemble(octets, step);
        EXPECT_EQ(message.header.type, giop::kCloseConnection);
        EXPECT_EQ(message.bytes.size(), giop::kHeaderSize);
    }
}
