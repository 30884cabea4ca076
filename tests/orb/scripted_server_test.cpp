// The scripted GIOP server itself, checked against GIOP bytes written by
// hand and sent over a plain socket: what it records of a request, the
// exact bytes of its replies, and where it splits a reply into fragments.
#include "tests/support/byte_helpers.hpp"
#include "tests/support/scripted_giop_server.hpp"

#include <gtest/gtest.h>
#include <asio.hpp>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

using namespace quorvel::orb;
using namespace quorvel::test;

namespace {

using namespace std::chrono_literals;

constexpr auto kIoTimeout = 5s;

// GIOP bytes written field by field, in a chosen byte order, with padding
// counted from the start of the message.
class Wire {
public:
    explicit Wire(bool little) : little_(little) {}

    Wire& octet(uint8_t value) {
        bytes_.push_back(value);
        return *this;
    }
    Wire& octets(std::initializer_list<uint8_t> values) {
        bytes_.insert(bytes_.end(), values);
        return *this;
    }
    Wire& text(const std::string& chars) {
        bytes_.insert(bytes_.end(), chars.begin(), chars.end());
        return *this;
    }
    Wire& align(size_t n) {
        while (bytes_.size() % n != 0) bytes_.push_back(0);
        return *this;
    }
    Wire& u16(uint16_t value) { return align(2).put(value, 2); }
    Wire& u32(uint32_t value) { return align(4).put(value, 4); }
    Wire& str(const std::string& chars) {
        return u32(static_cast<uint32_t>(chars.size() + 1)).text(chars).octet(0);
    }
    Wire& seq(const std::string& chars) {
        return u32(static_cast<uint32_t>(chars.size())).text(chars);
    }
    Wire& header(uint8_t minor, uint8_t type, uint8_t extraFlags = 0) {
        text("GIOP").octets({1, minor, static_cast<uint8_t>((little_ ? 1 : 0) | extraFlags), type});
        return u32(0);
    }
    // The bytes, with the header's size field set.
    Bytes message() const {
        Bytes bytes = bytes_;
        Wire size(little_);
        size.u32(static_cast<uint32_t>(bytes.size() - 12));
        std::copy(size.bytes_.begin(), size.bytes_.end(), bytes.begin() + 8);
        return bytes;
    }
    const Bytes& raw() const { return bytes_; }

private:
    Wire& put(uint64_t value, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            const size_t shift = little_ ? i : size - 1 - i;
            bytes_.push_back(static_cast<uint8_t>(value >> (8 * shift)));
        }
        return *this;
    }

    bool little_;
    Bytes bytes_;
};

// A plain client socket; every read is bounded in time.
class Client {
public:
    explicit Client(uint16_t port) : socket_(io_) {
        socket_.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    }
    void send(const Bytes& bytes) { asio::write(socket_, asio::buffer(bytes)); }

    // Up to count octets; fewer when the peer closes or the time runs out.
    Bytes read(size_t count) {
        Bytes bytes;
        const auto deadline = std::chrono::steady_clock::now() + kIoTimeout;
        while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd fd{socket_.native_handle(), POLLIN, 0};
            if (::poll(&fd, 1, 100) <= 0) continue;
            uint8_t buffer[4096];
            const ssize_t got = ::recv(socket_.native_handle(), buffer,
                                       std::min(sizeof buffer, count - bytes.size()), 0);
            if (got <= 0) break;
            bytes.insert(bytes.end(), buffer, buffer + got);
        }
        return bytes;
    }
    // One GIOP message, or what arrived of it.
    Bytes readMessage() {
        Bytes header = read(12);
        if (header.size() < 12) return header;
        uint32_t size = 0;
        for (int i = 0; i < 4; ++i) {
            const int shift = (header[6] & 1) ? 8 * i : 8 * (3 - i);
            size |= static_cast<uint32_t>(header[8 + i]) << shift;
        }
        const Bytes rest = read(size);
        header.insert(header.end(), rest.begin(), rest.end());
        return header;
    }
    // True when the peer closes the connection (bounded wait) with
    // nothing more sent.
    bool closedByPeer() { return read(1).empty() && eof_(); }

private:
    bool eof_() {
        pollfd fd{socket_.native_handle(), POLLIN, 0};
        if (::poll(&fd, 1, 0) <= 0) return false;
        uint8_t octet = 0;
        return ::recv(socket_.native_handle(), &octet, 1, 0) == 0;
    }

    asio::io_context io_;
    asio::ip::tcp::socket socket_;
};

// ---------------------------------------------------------------------------
// What is recorded of hand-written requests, and the default answers.

struct ExpectedRecord {
    uint8_t minor;
    bool littleEndian;
    uint32_t requestId;
    bool responseExpected;
    std::string key;
    std::string operation;
    std::vector<uint32_t> contextIds;
    std::string principal;
    size_t bodyOffset;
    Bytes body;
};

struct WireCase {
    std::string name;
    Bytes sent;
    std::vector<ExpectedRecord> records;
    Bytes reply;  // all that comes back
    friend void PrintTo(const WireCase& c, std::ostream* os) { *os << c.name; }
};

// An IIOP 1.2 profile body for 127.0.0.1:2809, key "Prof", no components.
Bytes iiopProfileBody() {
    return Wire(true).octets({1, 1, 2}).str("127.0.0.1").u16(2809).seq("Prof").u32(0).raw();
}

std::vector<WireCase> wireCases() {
    std::vector<WireCase> cases;

    // GIOP 1.0, big-endian, octet for octet.
    const Bytes request10 = {
        'G', 'I', 'O', 'P', 1, 0, 0, 0, 0, 0, 0, 0x38,               // Request, 56 octets
                                                                     // follow
        0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 4, 0xDE, 0xAD, 0xBE, 0xEF,  // one service context, id 1
        0, 0, 0, 5,                                                  // request id
        1, 0, 0, 0,                                                  // response expected, padding
        0, 0, 0, 4, 'K', 'e', 'y', '1',                              // object key
        0, 0, 0, 8, 'r', 'e', 's', 'o', 'l', 'v', 'e', 0,            // operation
        0, 0, 0, 2, 'p', 'p',                                        // principal
        0, 0, 1, 2, 3, 4,                                            // padding, ulong body
    };
    cases.push_back({"Giop10BigEndian",
                     request10,
                     {{0, false, 5, true, "Key1", "resolve", {1}, "pp", 62, {0, 0, 1, 2, 3, 4}}},
                     Wire(kHostLittle).header(0, 1).u32(0).u32(5).u32(0).message()});

    // GIOP 1.1, little-endian: a oneway request, then one that wants its
    // answer; only the second is answered.
    auto request11 = [](uint32_t id, bool expected, const std::string& op) {
        return Wire(true)
            .header(1, 0)
            .u32(0)
            .u32(id)
            .octet(expected ? 1 : 0)
            .octets({0, 0, 0})
            .seq("K")
            .str(op)
            .u32(0)
            .message();
    };
    cases.push_back({"Giop11OnewayThenTwoway",
                     join({request11(20, false, "ping"), request11(21, true, "pong")}),
                     {{1, true, 20, false, "K", "ping", {}, "", 48, {}},
                      {1, true, 21, true, "K", "pong", {}, "", 48, {}}},
                     Wire(kHostLittle).header(1, 1).u32(0).u32(21).u32(0).message()});

    // GIOP 1.2, little-endian, key addressing, the request in two
    // fragments cut at offset 40; the body is aligned to 8 (at 64).
    const Bytes whole = Wire(true)
                            .header(2, 0)
                            .u32(9)
                            .octets({3, 0, 0, 0})
                            .u16(0)
                            .seq("Obj")
                            .str("list")
                            .u32(1)
                            .u32(5)
                            .seq("x")
                            .align(8)
                            .u32(0x11223344)
                            .u32(0x55667788)
                            .message();
    Wire first(true);
    first.header(2, 0, 0x02).text(std::string(whole.begin() + 12, whole.begin() + 40));
    Wire fragment(true);
    fragment.header(2, 7).u32(9).text(std::string(whole.begin() + 40, whole.end()));
    cases.push_back({"Giop12FragmentedKeyAddr",
                     join({first.message(), fragment.message()}),
                     {{2,
                       true,
                       9,
                       true,
                       "Obj",
                       "list",
                       {5},
                       "",
                       64,
                       {0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55}}},
                     Wire(kHostLittle).header(2, 1).u32(9).u32(0).u32(0).message()});

    // GIOP 1.2, big-endian, profile addressing, no body: the key comes
    // from the profile, and no padding is wanted behind the header.
    const Bytes profile = iiopProfileBody();
    Wire byProfile(false);
    byProfile.header(2, 0)
        .u32(12)
        .octets({1, 0, 0, 0})
        .u16(1)
        .u32(0)
        .u32(static_cast<uint32_t>(profile.size()))
        .text(std::string(profile.begin(), profile.end()))
        .str("get")
        .u32(1)
        .u32(0x4F4D0000)
        .u32(0);
    const size_t end = byProfile.raw().size();
    cases.push_back({"Giop12ProfileAddrNoBody",
                     byProfile.message(),
                     {{2, false, 12, true, "Prof", "get", {0x4F4D0000}, "", end, {}}},
                     Wire(kHostLittle).header(2, 1).u32(12).u32(0).u32(0).message()});

    // A LocateRequest 1.2 is answered OBJECT_HERE.
    cases.push_back({"Giop12LocateRequest",
                     Wire(false).header(2, 3).u32(11).u16(0).seq("Loc").message(),
                     {{2, false, 11, true, "Loc", "", {}, "", 27, {}}},
                     Wire(kHostLittle).header(2, 4).u32(11).u32(1).message()});
    return cases;
}

class ScriptedServerWire : public ::testing::TestWithParam<WireCase> {};

TEST_P(ScriptedServerWire, RecordsRequestFieldsAndAnswers) {
    const WireCase& c = GetParam();
    ScriptedGiopServer server;
    Client client(server.port());
    client.send(c.sent);

    EXPECT_EQ(client.read(c.reply.size()), c.reply);
    ASSERT_TRUE(server.waitForRequests(c.records.size(), kIoTimeout));
    const std::vector<RecordedRequest> got = server.requests();
    ASSERT_EQ(got.size(), c.records.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("request " + std::to_string(i));
        const RecordedRequest& r = got[i];
        const ExpectedRecord& want = c.records[i];
        EXPECT_EQ(r.connection, 0);
        EXPECT_EQ(r.major, 1);
        EXPECT_EQ(r.minor, want.minor);
        EXPECT_EQ(r.littleEndian, want.littleEndian);
        EXPECT_EQ(r.requestId, want.requestId);
        EXPECT_EQ(r.responseExpected, want.responseExpected);
        EXPECT_EQ(r.key(), want.key);
        EXPECT_EQ(r.operation, want.operation);
        std::vector<uint32_t> ids;
        for (const auto& context : r.serviceContexts) ids.push_back(context.first);
        EXPECT_EQ(ids, want.contextIds);
        EXPECT_EQ(std::string(r.principal.begin(), r.principal.end()), want.principal);
        EXPECT_EQ(r.bodyOffset, want.bodyOffset);
        EXPECT_EQ(r.body(), want.body);
        // A reassembled message announces all its octets.
        Wire size(r.littleEndian);
        size.u32(static_cast<uint32_t>(r.message.size() - 12));
        EXPECT_EQ(Bytes(r.message.begin() + 8, r.message.begin() + 12), size.raw());
    }
}

INSTANTIATE_TEST_SUITE_P(HandWritten, ScriptedServerWire, ::testing::ValuesIn(wireCases()),
                         [](const auto& info) { return info.param.name; });

TEST(ScriptedServer, BodyStreamReadsTheBodyAligned) {
    ScriptedGiopServer server;
    Client client(server.port());
    client.send(wireCases()[0].sent);
    ASSERT_TRUE(server.waitForRequests(1, kIoTimeout));
    OrbStream body = server.requests()[0].bodyStream();
    EXPECT_EQ(body.readUInt32(), 0x01020304u);  // past the two octets of padding
    EXPECT_TRUE(server.requests()[0].hasServiceContext(1));
    EXPECT_FALSE(server.requests()[0].hasServiceContext(2));
}

// ---------------------------------------------------------------------------
// The exact bytes of scripted replies.

struct RenderCase {
    std::string name;
    uint8_t minor;
    ScriptedReply reply;
    Bytes expected;
    friend void PrintTo(const RenderCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<RenderCase> renderCases() {
    const std::string transient = "IDL:omg.org/CORBA/TRANSIENT:1.0";
    std::vector<RenderCase> cases;
    cases.push_back({"Giop12SystemExceptionWithContext", 2,
                     ScriptedReply::systemException(transient, 0x4F4D0002, 1)
                         .withServiceContext(0x10, {'a', 'b', 'c'}),
                     Wire(kHostLittle)
                         .header(2, 1)
                         .u32(7)
                         .u32(2)
                         .u32(1)
                         .u32(0x10)
                         .seq("abc")
                         .align(8)
                         .str(transient)
                         .u32(0x4F4D0002)
                         .u32(1)
                         .message()});
    cases.push_back({"Giop10UserExceptionOtherRequestId", 0,
                     ScriptedReply::userException("IDL:Test/Oops:1.0",
                                                  [](OrbStream& out) { out.writeUInt32(99); })
                         .withRequestId(8),
                     Wire(kHostLittle)
                         .header(0, 1)
                         .u32(0)
                         .u32(8)
                         .u32(1)
                         .str("IDL:Test/Oops:1.0")
                         .u32(99)
                         .message()});
    cases.push_back(
        {"Giop12NoBodyNoPadding", 2, ScriptedReply::noException().withServiceContext(1, {9}),
         Wire(kHostLittle).header(2, 1).u32(7).u32(0).u32(1).u32(1).seq("\x09").message()});
    cases.push_back({"Giop11NeedsAddressingMode", 1, ScriptedReply::needsAddressingMode(2),
                     Wire(kHostLittle).header(1, 1).u32(0).u32(7).u32(5).u16(2).message()});
    cases.push_back({"Giop12CloseConnection", 2, ScriptedReply::closeConnection(),
                     Wire(kHostLittle).header(2, 5).message()});
    return cases;
}

class ScriptedReplyBytes : public ::testing::TestWithParam<RenderCase> {};

TEST_P(ScriptedReplyBytes, RenderExactly) {
    const RenderCase& c = GetParam();
    RecordedRequest request;
    request.minor = c.minor;
    request.requestId = 7;
    EXPECT_EQ(c.reply.render(request), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Statuses, ScriptedReplyBytes, ::testing::ValuesIn(renderCases()),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Fragments: a 40-octet body split with chunk 16.

struct FragmentCase {
    uint8_t minor;
    std::vector<size_t> messageSizes;  // total octets of each message sent
    friend void PrintTo(const FragmentCase& c, std::ostream* os) {
        *os << "GIOP 1." << int(c.minor);
    }
};

class ScriptedReplyFragments : public ::testing::TestWithParam<FragmentCase> {};

TEST_P(ScriptedReplyFragments, SplitAtAlignedPoints) {
    const FragmentCase& c = GetParam();
    RecordedRequest request;
    request.minor = c.minor;
    request.requestId = 7;
    auto forty = [](OrbStream& out) {
        for (uint8_t i = 0; i < 40; ++i) out.writeOctet(i);
    };
    const Bytes whole = ScriptedReply::noException(forty).render(request);
    const Bytes split = ScriptedReply::noException(forty).fragmented(16).render(request);

    std::vector<size_t> sizes;
    Bytes data;
    size_t at = 0;
    while (at + 12 <= split.size() && sizes.size() < 16) {
        const uint8_t* header = split.data() + at;
        const bool first = sizes.empty();
        uint32_t size = 0;
        std::memcpy(&size, header + 8, 4);  // the reply is in native order
        const size_t total = 12 + size;
        ASSERT_LE(at + total, split.size());
        const bool last = at + total == split.size();
        EXPECT_EQ(std::string(header, header + 4), "GIOP");
        EXPECT_EQ(header[5], c.minor);
        EXPECT_EQ(header[7], first ? 1 : 7);
        EXPECT_EQ((header[6] & 0x02) != 0, !last && c.minor >= 1) << "message " << sizes.size();
        size_t dataStart = 12;
        if (!first && c.minor >= 2) {
            uint32_t id = 0;
            std::memcpy(&id, header + 12, 4);
            EXPECT_EQ(id, 7u);
            dataStart = 16;
        }
        data.insert(data.end(), header + dataStart, header + total);
        sizes.push_back(total);
        at += total;
    }
    EXPECT_EQ(at, split.size());
    EXPECT_EQ(sizes, c.messageSizes);
    EXPECT_EQ(data, Bytes(whole.begin() + 12, whole.end()));
}

// GIOP 1.2: 12 + 12, then 16 + 16, 16 + 16, 16 + 8. GIOP 1.1: 12 + 16,
// 12 + 16, 12 + 16, 12 + 4. GIOP 1.0 does not fragment.
INSTANTIATE_TEST_SUITE_P(Versions, ScriptedReplyFragments,
                         ::testing::Values(FragmentCase{2, {24, 32, 32, 24}},
                                           FragmentCase{1, {28, 28, 28, 16}},
                                           FragmentCase{0, {64}}),
                         [](const auto& info) {
                             return "Giop1" + std::to_string(info.param.minor);
                         });

// ---------------------------------------------------------------------------
// Order of answers and the end of the server.

Bytes request12(uint32_t id) {
    return Wire(true)
        .header(2, 0)
        .u32(id)
        .octets({3, 0, 0, 0})
        .u16(0)
        .seq("k")
        .str("op")
        .u32(0)
        .message();
}

uint32_t replyStatusOf(const Bytes& reply) {
    if (reply.size() < 20) return 0xFFFFFFFFu;
    uint32_t status = 0;
    std::memcpy(&status, reply.data() + 16, 4);  // GIOP 1.2, native order
    return status;
}

TEST(ScriptedServer, QueueFirstThenHandlerThenClose) {
    ScriptedGiopServer server;
    server.enqueue(ScriptedReply::systemException("IDL:omg.org/CORBA/TRANSIENT:1.0", 0, 1));
    server.enqueue(ScriptedReply::withStatus(3, [](OrbStream& out) { out.writeUInt32(0); }));
    server.setHandler([](const RecordedRequest& r) {
        return ScriptedReply::userException("IDL:" + r.operation + ":1.0");
    });
    Client client(server.port());
    std::vector<uint32_t> statuses;
    for (uint32_t id = 1; id <= 3; ++id) {
        client.send(request12(id));
        statuses.push_back(replyStatusOf(client.readMessage()));
    }
    EXPECT_EQ(statuses, (std::vector<uint32_t>{2, 3, 1}));

    server.enqueue(ScriptedReply::raw({'G', 'I'}).thenClose());
    client.send(request12(4));
    EXPECT_EQ(client.read(2), (Bytes{'G', 'I'}));
    EXPECT_TRUE(client.closedByPeer());
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST(ScriptedServer, DestructionEndsSilentAndDelayedConnections) {
    auto server = std::make_unique<ScriptedGiopServer>();
    server->enqueue(ScriptedReply::silence());
    server->enqueue(ScriptedReply::noException().delayed(30s));
    Client silent(server->port());
    silent.send(request12(1));
    ASSERT_TRUE(server->waitForRequests(1, kIoTimeout));
    Client delayed(server->port());
    delayed.send(request12(2));
    ASSERT_TRUE(server->waitForRequests(2, kIoTimeout));
    EXPECT_EQ(server->connectionCount(), 2);

    server.reset();  // a delay that did not give way would let the reply out first
    EXPECT_TRUE(silent.closedByPeer());
    EXPECT_TRUE(delayed.closedByPeer());
}

TEST(ScriptedServer, CloseConnectionsLeavesServerListening) {
    ScriptedGiopServer server;
    server.enqueue(ScriptedReply::silence());
    Client first(server.port());
    first.send(request12(1));
    ASSERT_TRUE(server.waitForRequests(1, kIoTimeout));
    server.closeConnections();
    EXPECT_TRUE(first.closedByPeer());

    Client second(server.port());
    second.send(request12(2));
    EXPECT_EQ(replyStatusOf(second.readMessage()), 0u);
    ASSERT_TRUE(server.waitForRequests(2, kIoTimeout));
    EXPECT_EQ(server.requests()[1].connection, 1);
}

}  // namespace
