// Requests on the wire, against the scripted GIOP server: what goes out,
// byte for byte, and how every kind of reply and failure is handled.
#include "tests/support/expect_error.hpp"
#include "tests/support/scripted_giop_server.hpp"

#include "orb/api/orb_core.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_error.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/base/orb_system_exception.hpp"
#include "orb/giop/orb_ior.hpp"
#include "orb/invocation/orb_request.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <vector>

using namespace quorvel::orb;
using namespace quorvel::test;

namespace {

using namespace std::chrono_literals;

std::shared_ptr<OrbCore> makeCore(std::chrono::milliseconds deadline = 5000ms) {
    OrbSettings settings;
    settings.deadline = deadline;
    return OrbCore::create(settings);
}

std::shared_ptr<OrbObjectRef> refFor(const std::shared_ptr<OrbCore>& core,
                                     const std::string& text) {
    auto object = core->stringToObject(text);
    EXPECT_NE(object, nullptr);
    return object->getObjRef();
}

// The code sets that omniNames offers: ISO-8859-1 native, UTF-8 by
// conversion.
const CharCodeSets kLatin1NativeOffer{static_cast<uint32_t>(CharCodeSet::Latin1),
                                      {static_cast<uint32_t>(CharCodeSet::Utf8)}};

// An IOR for key at the server, IIOP 1.minor, optionally offering char
// code sets (the wchar sets are UTF-16).
std::string iorAt(const ScriptedGiopServer& server, const std::string& key, uint8_t minor = 2,
                  const std::optional<CharCodeSets>& offer = std::nullopt,
                  const std::string& typeId = "IDL:Test:1.0") {
    IiopProfile profile;
    profile.major = 1;
    profile.minor = minor;
    profile.endpoint = {server.host(), server.port()};
    profile.objectKey.assign(key.begin(), key.end());
    if (offer) {
        OrbStream codeSets = OrbStream::encapsulation();
        codeSets.writeUInt32(offer->native);
        codeSets.writeUInt32(static_cast<uint32_t>(offer->conversion.size()));
        for (uint32_t conversion : offer->conversion) codeSets.writeUInt32(conversion);
        codeSets.writeUInt32(0x00010109);
        codeSets.writeUInt32(0);
        profile.components.push_back({kTagCodeSets, codeSets.bytes()});
    }
    Ior ior;
    ior.typeId = typeId;
    ior.profiles.push_back(encodeIiopProfile(profile));
    return iorToString(ior);
}

uint32_t hostOrder32(const uint8_t* p) {
    uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

}  // namespace

// The request header of each GIOP version, and the body where it lands.
TEST(GiopRequest, HeaderFieldsAndBodyForEachVersion) {
    ScriptedGiopServer server;
    auto core = makeCore();
    for (const std::string version : {"1.0", "1.1", "1.2"}) {
        SCOPED_TRACE(version);
        auto ref = refFor(core, server.corbaloc("Key" + version, version));
        auto request = ref->createRequest("resolve", 0);
        OrbStream& args = request->argStream();
        args.writeOctet(7);  // misaligns what follows, so relocation shows
        args.writeULong(2);
        args.writeString("Hello");
        args.writeLongLong(-5);
        EXPECT_FALSE(request->invoke(true));
    }
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const RecordedRequest& r = requests[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.major, 1);
        EXPECT_EQ(r.minor, i);
        EXPECT_EQ(r.operation, "resolve");
        EXPECT_EQ(r.key(), "Key1." + std::to_string(i));
        EXPECT_TRUE(r.responseExpected);
        EXPECT_EQ(r.requestId, i + 1) << "ids increase on the one connection";
        EXPECT_EQ(r.connection, 0);
        EXPECT_TRUE(r.serviceContexts.empty()) << "corbaloc offers no code sets";
        if (i == 2) {
            EXPECT_EQ(r.bodyOffset % 8, 0u);
            EXPECT_EQ(r.responseFlags, 3);
            EXPECT_EQ(r.addressingDisposition, 0);
        }
        OrbStream body = r.bodyStream();
        EXPECT_EQ(body.readOctet(), 7);
        EXPECT_EQ(body.readULong(), 2);
        EXPECT_EQ(body.readString(), "Hello");
        EXPECT_EQ(body.readLongLong(), -5);
        EXPECT_EQ(body.remaining(), 0u);
    }
    // GIOP 1.2: the body is exactly octet, pad, ulong, string, pad, long long.
    const std::vector<uint8_t> body = requests[2].body();
    ASSERT_EQ(body.size(), 32u);
    EXPECT_EQ(body[0], 7);
    EXPECT_EQ(hostOrder32(&body[4]), 2u);
    EXPECT_EQ(hostOrder32(&body[8]), 6u);
    EXPECT_EQ(std::string(body.begin() + 12, body.begin() + 18), std::string("Hello\0", 6));
    EXPECT_EQ(body[0] | body[1] | body[2] | body[3] | body[18] | body[19], 7);
}

// Header lengths that differ in every residue modulo 8 still carry the
// body with the alignment of its own message.
TEST(GiopRequest, BodyAlignmentFollowsTheHeaderLength) {
    ScriptedGiopServer server;
    auto core = makeCore();
    for (size_t keyLength = 1; keyLength <= 8; ++keyLength) {
        for (const std::string version : {"1.0", "1.1"}) {
            auto ref = refFor(core, server.corbaloc(std::string(keyLength, 'k'), version));
            auto request = ref->createRequest("op", 0);
            request->argStream().writeOctet(1);
            request->argStream().writeLongLong(0x0102030405060708);
            request->invoke(false);
        }
    }
    for (const RecordedRequest& r : server.requests()) {
        OrbStream body = r.bodyStream();
        EXPECT_EQ(body.readOctet(), 1);
        EXPECT_EQ(body.readLongLong(), 0x0102030405060708) << r.key() << " 1." << int(r.minor);
    }
}

TEST(GiopRequest, OperationsWithoutArgumentsSendAnEmptyBody) {
    ScriptedGiopServer server;
    auto core = makeCore();
    for (const std::string version : {"1.0", "1.2"}) {
        refFor(core, server.corbaloc("k", version))->createRequest("destroy", 0)->invoke(true);
    }
    for (const RecordedRequest& r : server.requests()) {
        EXPECT_TRUE(r.body().empty());
        EXPECT_EQ(r.message.size(), r.bodyOffset);
    }
}

TEST(GiopReply, NoExceptionBodyIsReadFromTheReplyStream) {
    ScriptedGiopServer server;
    server.enqueue(ScriptedReply::noException([](OrbStream& out) {
        out.writeBoolean(true);
        out.writeString("result");
    }));
    auto request = refFor(makeCore(), server.corbaloc("k"))->createRequest("op", 0);
    EXPECT_FALSE(request->invoke(true));
    EXPECT_TRUE(request->replyStream().readBoolean());
    EXPECT_EQ(request->replyStream().readString(), "result");
}

TEST(GiopReply, UserExceptionStandsAtItsRepositoryId) {
    ScriptedGiopServer server;
    const std::string id = "IDL:omg.org/CosNaming/NamingContext/NotFound:1.0";
    for (int i = 0; i < 2; ++i) {
        server.enqueue(ScriptedReply::userException(id, [](OrbStream& out) { out.writeULong(1); }));
    }
    auto ref = refFor(makeCore(), server.corbaloc("k", "1.1"));
    auto declared = ref->createRequest("resolve", 0);
    ASSERT_TRUE(declared->invoke(true));
    EXPECT_EQ(declared->replyStream().readString(), id);
    EXPECT_EQ(declared->replyStream().readULong(), 1);

    // Where the operation declares none, the same reply is an error.
    auto undeclared = ref->createRequest("list", 0);
    const auto error = errorOf([&] { undeclared->invoke(false); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), SystemExceptionKind::UNKNOWN);
    EXPECT_EQ(error->minor(), OrbMinor::kUnlistedUserException);
    EXPECT_NE(error->description().find(id), std::string::npos);
    EXPECT_EQ(error->source(), "invoke");
}

TEST(GiopReply, SystemExceptionsKeepKindMinorAndCompletion) {
    struct Case {
        std::string id;
        uint32_t minor;
        uint32_t completed;
        SystemExceptionKind kind;
        CompletionStatus status;
    };
    const Case cases[] = {
        {"IDL:omg.org/CORBA/OBJECT_NOT_EXIST:1.0", 0x4f4d0001, 1,
         SystemExceptionKind::OBJECT_NOT_EXIST, CompletionStatus::No},
        {"IDL:omg.org/CORBA/TRANSIENT:1.0", 0x41540002, 2, SystemExceptionKind::TRANSIENT,
         CompletionStatus::Maybe},
        {"IDL:omg.org/CORBA/BAD_OPERATION:1.0", 0, 0, SystemExceptionKind::BAD_OPERATION,
         CompletionStatus::Yes},
        {"IDL:vendor/NOT_STANDARD:1.0", 5, 1, SystemExceptionKind::UNKNOWN, CompletionStatus::No},
    };
    ScriptedGiopServer server;
    auto ref = refFor(makeCore(), server.corbaloc("k"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        server.enqueue(ScriptedReply::systemException(c.id, c.minor, c.completed));
        const auto error = errorOf([&] { ref->createRequest("op", 0)->invoke(true); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), c.kind);
        EXPECT_EQ(error->repositoryId(), c.id);
        EXPECT_EQ(error->minor(), c.minor);
        EXPECT_EQ(error->completed(), c.status);
        EXPECT_EQ(error->number(),
                  static_cast<int32_t>(0x80040000u | static_cast<uint32_t>(c.kind)));
        EXPECT_NE(error->description().find(c.id), std::string::npos);
    }
}

// Both servers of a forward close their idle connections between two
// calls that follow at once: each hop's pooled connection is found closed
// only when the request is sent, and each hop may send it once more.
TEST(GiopReply, EachHopOfAForwardMayResendOnANewConnection) {
    ScriptedGiopServer front;
    ScriptedGiopServer back;
    const std::string backIor = iorAt(back, "real", 2);
    front.setHandler(
        [&](const RecordedRequest&) { return ScriptedReply::locationForward(backIor); });
    const auto core = makeCore();
    EXPECT_NO_THROW(
        refFor(core, front.corbaloc("NameService", "1.2"))->createRequest("op", 0)->invoke(true));
    front.closeConnections();
    back.closeConnections();
    // A new reference: the forward is not remembered, the connections are.
    EXPECT_NO_THROW(
        refFor(core, front.corbaloc("NameService", "1.2"))->createRequest("op", 0)->invoke(true));
    EXPECT_EQ(back.requests().size(), 2u);  // the first try went into a closed connection
    EXPECT_EQ(back.connectionCount(), 2);
}

// A LOCATION_FORWARD re-sends the request to the new reference, and later
// requests go there directly; a permanent one behaves the same.
TEST(GiopReply, LocationForwardResendsAndIsRemembered) {
    for (const bool permanent : {false, true}) {
        SCOPED_TRACE(permanent);
        ScriptedGiopServer front;
        ScriptedGiopServer back;
        front.enqueue(ScriptedReply::locationForward(iorAt(back, "real", 2), permanent));
        back.setHandler([](const RecordedRequest&) {
            return ScriptedReply::noException([](OrbStream& out) { out.writeULong(42); });
        });
        auto ref = refFor(makeCore(), front.corbaloc("NameService", "1.0"));
        for (int call = 0; call < 2; ++call) {
            auto request = ref->createRequest("op", 0);
            request->argStream().writeString("arg");
            request->invoke(true);
            EXPECT_EQ(request->replyStream().readULong(), 42);
        }
        ASSERT_EQ(front.requests().size(), 1u);
        const auto arrived = back.requests();
        ASSERT_EQ(arrived.size(), 2u);
        for (const RecordedRequest& r : arrived) {
            EXPECT_EQ(r.key(), "real");
            EXPECT_EQ(r.minor, 2) << "the forwarded reference speaks GIOP 1.2";
            EXPECT_EQ(r.bodyStream().readString(), "arg");
        }
        EXPECT_EQ(ref->corbalocAddress(),
                  ":1.2@" + back.host() + ":" + std::to_string(back.port()));
        EXPECT_EQ(ref->corbalocKey(), "real");
    }
}

TEST(GiopReply, ForwardLoopEndsAfterEightHops) {
    ScriptedGiopServer server;
    const std::string self = iorAt(server, "loop", 2);
    server.setHandler([&](const RecordedRequest&) { return ScriptedReply::locationForward(self); });
    auto ref = refFor(makeCore(), server.corbaloc("start"));
    const auto error = errorOf([&] { ref->createRequest("op", 0)->invoke(true); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), SystemExceptionKind::TRANSIENT);
    EXPECT_EQ(error->minor(), OrbMinor::kTooManyForwards);
    EXPECT_EQ(server.requests().size(), 9u);
}

TEST(GiopReply, NeedsAddressingModeResendsWithTheAskedForTarget) {
    for (const int16_t disposition : {int16_t{1}, int16_t{2}}) {
        SCOPED_TRACE(disposition);
        ScriptedGiopServer server;
        server.enqueue(ScriptedReply::needsAddressingMode(disposition));
        auto ref = refFor(makeCore(), iorAt(server, "addressed", 2));
        auto request = ref->createRequest("op", 0);
        request->argStream().writeULong(9);
        request->invoke(true);
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].addressingDisposition, 0);
        EXPECT_EQ(requests[1].addressingDisposition, disposition);
        EXPECT_EQ(requests[1].key(), "addressed");
        EXPECT_EQ(requests[1].bodyStream().readULong(), 9);
    }
}

// Fragmented replies are reassembled, in GIOP 1.1 and 1.2.
TEST(GiopReply, FragmentedRepliesAreReassembled) {
    for (const std::string version : {"1.1", "1.2"}) {
        for (const size_t chunk : {size_t{8}, size_t{64}, size_t{1000}}) {
            SCOPED_TRACE(version + " chunk " + std::to_string(chunk));
            ScriptedGiopServer server;
            server.enqueue(ScriptedReply::noException([](OrbStream& out) {
                               out.writeULong(300);
                               for (int i = 0; i < 300; ++i) {
                                   out.writeString("name" + std::to_string(i));
                                   out.writeOctet(static_cast<uint8_t>(i));
                                   out.writeLongLong(i * 1000003LL);
                               }
                           }).fragmented(chunk));
            auto request =
                refFor(makeCore(), server.corbaloc("k", version))->createRequest("list", 0);
            request->invoke(false);
            OrbStream& reply = request->replyStream();
            ASSERT_EQ(reply.readULong(), 300);
            for (int i = 0; i < 300; ++i) {
                ASSERT_EQ(reply.readString(), "name" + std::to_string(i));
                ASSERT_EQ(reply.readOctet(), static_cast<uint8_t>(i));
                ASSERT_EQ(reply.readLongLong(), i * 1000003LL);
            }
            EXPECT_EQ(reply.remaining(), 0u);
        }
    }
}

// In GIOP 1.1 the data of a fragment aligns relative to the fragment
// itself, not to its place in the whole reply.
TEST(GiopReply, Giop11FragmentDataAlignsWithinItsFragment) {
    const std::vector<uint8_t> reply = {
        'G', 'I', 'O', 'P', 1, 1, 0x02, 1, 0, 0, 0, 17,  // Reply, big-endian, more follows
        0,   0,   0,   0,   0, 0, 0,    1, 0, 0, 0, 0,   // no contexts, id 1, NO_EXCEPTION
        0,   0,   0,   2,   5,                           // ulong 2, octet 5; ends at 29
        'G', 'I', 'O', 'P', 1, 1, 0x00, 7, 0, 0, 0, 4,   // the last Fragment
        0,   0,   0,   7,                                // ulong 7 at fragment offset 12
    };
    ScriptedGiopServer server;
    server.enqueue(ScriptedReply::raw(reply));
    auto request = refFor(makeCore(), server.corbaloc("k", "1.1"))->createRequest("op", 0);
    request->invoke(false);
    OrbStream& in = request->replyStream();
    EXPECT_EQ(in.readULong(), 2);
    EXPECT_EQ(in.readOctet(), 5);
    EXPECT_EQ(in.readULong(), 7);
    EXPECT_EQ(in.remaining(), 0u);
}

// Broken or hostile replies end in MARSHAL, never in a crash or a hang.
TEST(GiopReply, MalformedRepliesRaiseMarshal) {
    auto header = [](uint32_t size, const char* magic = "GIOP") {
        std::vector<uint8_t> bytes(magic, magic + 4);
        bytes.insert(bytes.end(), {1, 2, 0, 1});  // 1.2, big-endian, Reply
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(size >> shift));
        return bytes;
    };
    std::vector<uint8_t> truncatedHeader = header(8);
    truncatedHeader.insert(truncatedHeader.end(), {0, 0, 0, 1, 0, 0, 0, 0});  // id 1, status 0
    std::vector<uint8_t> hugeString = header(20);
    hugeString.insert(hugeString.end(),
                      {0,    0,    0,    1,    0,   0,   0,   0, 0, 0, 0, 0,  // no contexts
                       0xff, 0xff, 0xff, 0xf0, 'a', 'b', 'c', 0});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool failsInInvoke;
    };
    const Case cases[] = {
        {"wrong magic", header(0, "JUNK"), true},
        {"oversized message", header(0xfffffff0u), true},
        {"reply header cut short", truncatedHeader, true},
        {"string longer than the message", hugeString, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedGiopServer server;
        server.enqueue(ScriptedReply::raw(c.bytes));
        auto request = refFor(makeCore(), server.corbaloc("k"))->createRequest("op", 0);
        const auto error = errorOf([&] {
            request->invoke(false);
            request->replyStream().readString();
        });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), SystemExceptionKind::MARSHAL);
        EXPECT_EQ(error->source() == "invoke", c.failsInInvoke) << error->what();
    }
}

TEST(GiopTransport, ServerThatNeverAnswersTimesOutAndDropsTheConnection) {
    ScriptedGiopServer server;
    server.enqueue(ScriptedReply::silence());
    auto ref = refFor(makeCore(300ms), server.corbaloc("k"));
    const auto error = errorOf([&] { ref->createRequest("op", 0)->invoke(true); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), SystemExceptionKind::TIMEOUT);
    EXPECT_NE(error->description().find(server.host() + ":" + std::to_string(server.port())),
              std::string::npos);
    EXPECT_NE(error->description().find("300 ms"), std::string::npos);
    ref->createRequest("op", 0)->invoke(true);
    EXPECT_EQ(server.connectionCount(), 2) << "a timed-out connection is not reused";
}

TEST(GiopTransport, RefusedConnectionRaisesTransient) {
    uint16_t port;
    {
        ScriptedGiopServer closed;
        port = closed.port();
    }
    auto ref = refFor(makeCore(), "corbaloc::127.0.0.1:" + std::to_string(port) + "/k");
    const auto error = errorOf([&] { ref->createRequest("op", 0)->invoke(true); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), SystemExceptionKind::TRANSIENT);
    EXPECT_EQ(error->completed(), CompletionStatus::No);
    EXPECT_NE(error->description().find("127.0.0.1:" + std::to_string(port)), std::string::npos);
}

TEST(GiopTransport, SecondAddressIsTriedWhenTheFirstRefuses) {
    uint16_t deadPort;
    {
        ScriptedGiopServer closed;
        deadPort = closed.port();
    }
    ScriptedGiopServer server;
    auto ref = refFor(makeCore(), "corbaloc::127.0.0.1:" + std::to_string(deadPort) + ",:1.1@" +
                                      server.host() + ":" + std::to_string(server.port()) + "/k");
    ref->createRequest("op", 0)->invoke(true);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].minor, 1);
    EXPECT_EQ(ref->corbalocAddress(), ":1.1@127.0.0.1:" + std::to_string(server.port()));
}

TEST(GiopTransport, ClosedConnectionsAndMessageErrors) {
    struct Case {
        const char* what;
        std::vector<ScriptedReply> script;
        bool succeeds;
        int connections;
    };
    const Case cases[] = {
        {"dropped", {ScriptedReply::drop()}, false, 1},
        {"message error", {ScriptedReply::messageError()}, false, 1},
        {"close connection, then answer",
         {ScriptedReply::closeConnection(), ScriptedReply::noException()},
         true,
         2},
        {"close connection twice",
         {ScriptedReply::closeConnection(), ScriptedReply::closeConnection()},
         false,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedGiopServer server;
        for (const ScriptedReply& reply : c.script) server.enqueue(reply);
        auto request = refFor(makeCore(), server.corbaloc("k"))->createRequest("op", 0);
        if (c.succeeds) {
            EXPECT_FALSE(request->invoke(true));
        } else {
            const auto error = errorOf([&] { request->invoke(true); });
            ASSERT_TRUE(error);
            EXPECT_EQ(error->kind(), SystemExceptionKind::COMM_FAILURE);
        }
        EXPECT_EQ(server.connectionCount(), c.connections);
    }
}

TEST(GiopTransport, ReplyToAnotherRequestIdIsSkipped) {
    ScriptedGiopServer server;
    server.setHandler([](const RecordedRequest& request) {
        std::vector<uint8_t> bytes =
            ScriptedReply::noException([](OrbStream& out) { out.writeULong(1); })
                .withRequestId(request.requestId + 100)
                .render(request);
        const auto right =
            ScriptedReply::noException([](OrbStream& out) { out.writeULong(2); }).render(request);
        bytes.insert(bytes.end(), right.begin(), right.end());
        return ScriptedReply::raw(bytes);
    });
    auto request = refFor(makeCore(), server.corbaloc("k"))->createRequest("op", 0);
    request->invoke(true);
    EXPECT_EQ(request->replyStream().readULong(), 2);
}

// Char data goes out in the code set negotiated with the reference's offer:
// the server's native set where it is ISO-8859-1 or UTF-8, else one it
// converts from (UTF-8 first), else ISO-8859-1. UTF-8 is announced with a
// CodeSets context on the connection's first request.
TEST(GiopCodeSets, CharDataFollowsTheNegotiatedCodeSet) {
    constexpr auto latin1 = static_cast<uint32_t>(CharCodeSet::Latin1);
    constexpr auto utf8 = static_cast<uint32_t>(CharCodeSet::Utf8);
    constexpr uint32_t ebcdic = 0x10020025;  // IBM-037, which this ORB does not speak
    const std::vector<uint8_t> latin1Wire{'G', 'r', 0xfc, 0xdf, 'e', 0};
    const std::vector<uint8_t> utf8Wire{'G', 'r', 0xc3, 0xbc, 0xc3, 0x9f, 'e', 0};
    struct Case {
        const char* what;
        std::optional<CharCodeSets> offer;
        bool utf8;
    };
    const Case cases[] = {
        {"no offer", std::nullopt, false},
        {"ISO-8859-1 native, UTF-8 by conversion", kLatin1NativeOffer, false},
        {"UTF-8 native, ISO-8859-1 by conversion", CharCodeSets{utf8, {latin1}}, true},
        {"UTF-8 native alone", CharCodeSets{utf8, {}}, true},
        {"another native, UTF-8 and ISO-8859-1 by conversion", CharCodeSets{ebcdic, {latin1, utf8}},
         true},
        {"another native, ISO-8859-1 by conversion", CharCodeSets{ebcdic, {latin1}}, false},
        {"nothing this ORB speaks", CharCodeSets{ebcdic, {}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedGiopServer server;
        server.setHandler([](const RecordedRequest&) {
            return ScriptedReply::noException([](OrbStream& out) { out.writeString("ok"); });
        });
        auto ref = refFor(makeCore(), iorAt(server, "k", 2, c.offer));
        for (int call = 0; call < 2; ++call) {
            auto request = ref->createRequest("op", 0);
            request->argStream().writeString("Grüße");
            request->invoke(true);
        }
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].hasServiceContext(1), c.utf8);
        EXPECT_FALSE(requests[1].hasServiceContext(1)) << "negotiated once per connection";
        const std::vector<uint8_t>& wire = c.utf8 ? utf8Wire : latin1Wire;
        for (const RecordedRequest& r : requests) {
            const auto body = r.body();
            ASSERT_EQ(body.size(), 4 + wire.size());
            EXPECT_EQ(hostOrder32(body.data()), wire.size());
            EXPECT_EQ(std::vector<uint8_t>(body.begin() + 4, body.end()), wire);
        }
    }
}

TEST(GiopCodeSets, TextOutsideTheCodeSetIsRefusedBeforeSending) {
    ScriptedGiopServer server;
    auto request = refFor(makeCore(), server.corbaloc("k", "1.2"))->createRequest("op", 0);
    const auto error = errorOf([&] { request->argStream().writeString("Ωmega"); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), SystemExceptionKind::DATA_CONVERSION);
    EXPECT_NE(error->description().find("U+03A9"), std::string::npos);
    EXPECT_EQ(request->argStream().bytes().size(), 0u);
    EXPECT_EQ(server.requests().size(), 0u);
}

TEST(CheckType, AsksTheObjectOnlyWhenTheTypeIdDiffers) {
    ScriptedGiopServer server;
    const std::string wanted = "IDL:omg.org/CosNaming/NamingContext:1.0";
    auto core = makeCore();

    refFor(core, iorAt(server, "k", 2, std::nullopt, wanted))->checkType(wanted, true, 0);
    refFor(core, server.corbaloc("k"))->checkType(wanted, false, 0);
    EXPECT_EQ(server.requests().size(), 0u);

    server.enqueue(ScriptedReply::noException([](OrbStream& out) { out.writeBoolean(true); }));
    refFor(core, server.corbaloc("k"))->checkType(wanted, true, 0);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].operation, "_is_a");
    EXPECT_EQ(server.requests()[0].bodyStream().readString(), wanted);

    server.enqueue(ScriptedReply::noException([](OrbStream& out) { out.writeBoolean(false); }));
    const auto error =
        errorOf([&] { refFor(core, iorAt(server, "k"))->checkType(wanted, true, 0); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), SystemExceptionKind::BAD_PARAM);
    EXPECT_NE(error->description().find(wanted), std::string::npos);
    EXPECT_EQ(error->source(), "checkType");
}

// corbaname: the URL is resolved when it is converted, by resolve_str on
// its naming context; the object is the one bound there, type id included,
// and requests go to it.
TEST(Corbaname, ConversionResolvesTheNameOnTheContext) {
    ScriptedGiopServer server;
    const std::string target = iorAt(server, "target", 2, std::nullopt, "IDL:Bound:1.0");
    server.setHandler([&](const RecordedRequest& request) {
        if (request.operation == "resolve_str") {
            return ScriptedReply::noException(
                [&](OrbStream& out) { writeIor(out, iorFromString(target)); });
        }
        return ScriptedReply::noException();
    });
    auto core = makeCore();
    auto object = core->stringToObject("corbaname::" + server.host() + ":" +
                                       std::to_string(server.port()) + "#a%2Fb/c");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getId(), "IDL:Bound:1.0");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].operation, "resolve_str");
    EXPECT_EQ(requests[0].key(), "NameService");
    EXPECT_EQ(requests[0].bodyStream().readString(), "a/b/c");
    object->getObjRef()->createRequest("op", 0)->invoke(true);
    requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].operation, "op");
    EXPECT_EQ(requests[1].key(), "target");
}

// What the resolution can meet, raised by stringToObject itself.
TEST(Corbaname, ConversionRaisesWhatTheResolutionMet) {
    const std::string notFound = "IDL:omg.org/CosNaming/NamingContext/NotFound:1.0";
    struct Case {
        const char* name;
        std::function<ScriptedReply()> answer;  // empty: no server listens
        int32_t number;
        const char* inDescription;
    };
    const std::vector<Case> cases = {
        {"unbound name",
         [&] {
             return ScriptedReply::userException(notFound, [](OrbStream& out) {
                 out.writeULong(0);
                 out.writeULong(0);
             });
         },
         OrbErrorNumber::kUserException, notFound.c_str()},
        {"system exception",
         [] { return ScriptedReply::systemException("IDL:omg.org/CORBA/BAD_PARAM:1.0", 0, 1); },
         systemExceptionNumber(SystemExceptionKind::BAD_PARAM), "BAD_PARAM"},
        {"refused connection",
         {},
         systemExceptionNumber(SystemExceptionKind::TRANSIENT),
         "refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<ScriptedGiopServer> server(std::in_place);
        const std::string url =
            "corbaname::" + server->host() + ":" + std::to_string(server->port()) + "#unbound";
        if (c.answer) {
            server->enqueue(c.answer());
        } else {
            server.reset();
        }
        const auto error =
            errorOf<OrbError>([&] { makeCore()->stringToObject(url); },
                              [](const OrbError& e) {
                                  return std::make_pair(e.number(), std::string(e.what()));
                              });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->first, c.number) << error->second;
        EXPECT_NE(error->second.find(c.inDescription), std::string::npos) << error->second;
        EXPECT_NE(error->second.find("stringToObject"), std::string::npos) << error->second;
    }
}

// A name bound to a nil reference converts to no object; a URL without a
// name is the naming context itself and nothing goes out.
TEST(Corbaname, NilBindingAndBareContext) {
    ScriptedGiopServer server;
    server.enqueue(ScriptedReply::noException([](OrbStream& out) { writeIor(out, Ior{}); }));
    auto core = makeCore();
    const std::string address = "corbaname::" + server.host() + ":" + std::to_string(server.port());
    EXPECT_EQ(core->stringToObject(address + "#nil"), nullptr);
    auto context = core->stringToObject(address + "/Other");
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(context->getObjRef()->corbalocKey(), "Other");
}

TEST(ObjectReferences, WrittenAndReadBackThroughStreams) {
    ScriptedGiopServer server;
    auto core = makeCore();
    auto object = core->stringToObject(iorAt(server, "k", 2, kLatin1NativeOffer, "IDL:Thing:1.0"));
    OrbStream out(core);
    out.writeObject(object);
    out.writeObject(nullptr);
    OrbStream in(out.bytes(), out.littleEndian(), 0, core);
    auto back = in.readObject();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getId(), "IDL:Thing:1.0");
    EXPECT_EQ(back->getObjRef()->toString(), object->getObjRef()->toString());
    EXPECT_EQ(in.readObject(), nullptr) << "a nil reference reads as no object";
    EXPECT_EQ(core->stringToObject(iorToString(Ior{})), nullptr);
}
