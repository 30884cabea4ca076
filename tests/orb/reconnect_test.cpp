// Servers that close connections between calls: a pooled connection whose
// peer has gone is replaced before it is used, and a request that a reused
// connection lost before any octet of a reply came is sent once more on a
// new connection.
#include "tests/support/expect_error.hpp"
#include "tests/support/scripted_giop_server.hpp"

#include "orb/api/orb_core.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/base/orb_system_exception.hpp"
#include "orb/invocation/orb_request.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <thread>
#include <vector>

using namespace quorvel::orb;
using namespace quorvel::test;

namespace {

using namespace std::chrono_literals;

std::shared_ptr<OrbObjectRef> refAt(const ScriptedGiopServer& server) {
    OrbSettings settings;
    settings.deadline = 3000ms;
    return OrbCore::create(settings)->stringToObject(server.corbaloc("k"))->getObjRef();
}

// Three calls on one reference; what the server does to each connection.
struct ReconnectCase {
    const char* name;
    // Called with the server before each call (index 0, 1, 2).
    std::function<void(ScriptedGiopServer&, int)> beforeCall;
    // The reply to the n-th request that arrives, from 0.
    std::function<ScriptedReply(size_t)> answer;
    size_t requestsSeen;  // by the server, resent ones included
    int connections;
};

std::vector<ReconnectCase> reconnectCases() {
    const auto none = [](ScriptedGiopServer&, int) {};
    const auto plain = [](size_t) { return ScriptedReply::noException(); };
    return {
        {"closes after every reply (FIN, no CloseConnection)", none,
         [](size_t) { return ScriptedReply::noException().thenClose(); }, 3, 3},
        {"restarted between calls",
         [](ScriptedGiopServer& s, int call) {
             if (call > 0) s.closeConnections();
         },
         plain, 3, 3},
        // Such a peer would carry out a request sent into the half-closed
        // connection; the look before reuse sends it elsewhere.
        {"half-closes after every reply and still reads requests", none,
         [](size_t) { return ScriptedReply::noException().thenHalfClose(); }, 3, 3},
        {"closes a reused connection on receipt of the request", none,
         [](size_t n) { return n == 1 ? ScriptedReply::drop() : ScriptedReply::noException(); }, 4,
         2},
        {"keeps the connection", none, plain, 3, 1},
    };
}

TEST(Reconnect, EveryCallSucceedsAgainstServersThatCloseConnections) {
    for (const ReconnectCase& c : reconnectCases()) {
        SCOPED_TRACE(c.name);
        ScriptedGiopServer server;
        size_t seen = 0;
        server.setHandler([&](const RecordedRequest&) { return c.answer(seen++); });
        auto ref = refAt(server);
        for (int call = 0; call < 3; ++call) {
            c.beforeCall(server, call);
            if (call > 0) {
                // Let the server's close arrive, as between two clicks.
                std::this_thread::sleep_for(20ms);
            }
            EXPECT_NO_THROW(ref->createRequest("op", 0)->invoke(true)) << "call " << call;
        }
        EXPECT_EQ(server.requests().size(), c.requestsSeen);
        EXPECT_EQ(server.connectionCount(), c.connections);
    }
}

// A resent request that is lost again fails; a fresh connection that is
// closed without a reply is not resent, as the server may have acted.
TEST(Reconnect, ResendsOnceAndOnlyOnAReusedConnection) {
    {
        SCOPED_TRACE("lost twice");
        ScriptedGiopServer server;
        server.enqueue(ScriptedReply::noException());
        server.enqueue(ScriptedReply::drop());
        server.enqueue(ScriptedReply::drop());
        auto ref = refAt(server);
        ref->createRequest("op", 0)->invoke(true);
        const auto error = errorOf([&] { ref->createRequest("op", 0)->invoke(true); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), SystemExceptionKind::COMM_FAILURE);
        EXPECT_EQ(server.requests().size(), 3u);
    }
    {
        SCOPED_TRACE("fresh connection dropped");
        ScriptedGiopServer server;
        server.enqueue(ScriptedReply::drop());
        auto ref = refAt(server);
        const auto error = errorOf([&] { ref->createRequest("op", 0)->invoke(true); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), SystemExceptionKind::COMM_FAILURE);
        EXPECT_EQ(error->completed(), CompletionStatus::Maybe);
        EXPECT_EQ(server.requests().size(), 1u);
    }
    {
        SCOPED_TRACE("CloseConnection part-way through a fragmented reply");
        ScriptedGiopServer server;
        server.setHandler([](const RecordedRequest& request) {
            const auto body = [](OrbStream& out) {
                for (uint32_t i = 0; i < 64; ++i) out.writeUInt32(i);
            };
            std::vector<uint8_t> bytes =
                ScriptedReply::noException(body).fragmented(32).render(request);
            // The first message only, its more-fragments bit set.
            OrbStream header({bytes.begin(), bytes.begin() + 12}, (bytes[6] & 1) != 0, 8);
            bytes.resize(12 + header.readUInt32());
            const auto close = ScriptedReply::closeConnection().render(request);
            bytes.insert(bytes.end(), close.begin(), close.end());
            return ScriptedReply::raw(bytes).thenClose();
        });
        auto ref = OrbCore::create()->stringToObject(server.corbaloc("k", "1.2"))->getObjRef();
        const auto error = errorOf([&] { ref->createRequest("op", 0)->invoke(true); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), SystemExceptionKind::COMM_FAILURE);
        EXPECT_EQ(error->completed(), CompletionStatus::Maybe);
        EXPECT_EQ(server.requests().size(), 1u) << "the server had begun to reply";
    }
}

}  // namespace
