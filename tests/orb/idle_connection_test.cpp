// Connections left unused for the ORB's idle time are closed by the pool,
// their places free again; the next call opens a new one. The ORB runs on a
// virtual clock, so the idle time passes when the test says so.
#include "tests/support/scripted_giop_server.hpp"
#include "tests/support/virtual_orb_clock.hpp"

#include "orb/api/orb_core.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/invocation/orb_request.hpp"

#include <gtest/gtest.h>

#include <barrier>
#include <memory>
#include <thread>
#include <vector>

using namespace quorvel::orb;
using namespace quorvel::test;

namespace {

using namespace std::chrono_literals;

// The sweeping thread reads the virtual clock at least once a second.
constexpr auto kSweepWait = 3s;

void ping(OrbObjectRef& ref) {
    auto request = ref.createRequest("ping", 0);
    request->invoke(true);
}

// Calls from threads threads at once, each answered after a while, so
// that they need connections of their own.
void burst(OrbObjectRef& ref, int threads) {
    std::barrier start(threads);
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([&] {
            start.arrive_and_wait();
            ping(ref);
        });
    }
    for (std::thread& thread : running) thread.join();
}

struct IdleCase {
    const char* label;
    int option;  // setOption before the burst; 0 = none
    std::chrono::seconds idleTime;
};

TEST(IdleConnections, BurstLeavesNoneOpenAfterTheIdleTime) {
    const IdleCase cases[] = {
        {"default idle time", 0, 60s},
        {"five seconds by setOption", OrbCoreOption::kIdleSecondsBase - 5, 5s},
    };
    for (const IdleCase& c : cases) {
        SCOPED_TRACE(c.label);
        ScriptedGiopServer server;
        server.setHandler([](const RecordedRequest&) {
            return ScriptedReply::noException().delayed(std::chrono::milliseconds(50));
        });
        const auto clock = std::make_shared<VirtualOrbClock>();
        const auto core = OrbCore::create({}, clock);
        if (c.option != 0) core->setOption(c.option);
        core->setOption(OrbCoreOption::kConnectionsPerEndpointBase + 8);
        const auto ref = core->stringToObject(server.corbaloc("k"))->getObjRef();

        burst(*ref, 32);
        const int opened = server.connectionCount();
        EXPECT_GT(opened, 1);
        EXPECT_LE(opened, 8);

        // Just before the idle time nothing closes.
        clock->advance(c.idleTime - 1s);
        EXPECT_FALSE(server.waitForOpenConnectionsAtMost(opened - 1, 1500ms));

        clock->advance(1s);
        EXPECT_TRUE(server.waitForOpenConnectionsAtMost(0, kSweepWait))
            << server.openConnectionCount() << " still open";

        // Their places are free: a burst opens as many again, and a call
        // after it is answered.
        burst(*ref, 32);
        EXPECT_GT(server.connectionCount(), opened);
        EXPECT_GT(server.openConnectionCount(), 0);
        EXPECT_LE(server.openConnectionCount(), 8);
        ping(*ref);
    }
}

// Kept open until the ORB ends when the idle time is none.
TEST(IdleConnections, NeverClosedWithoutIdleTime) {
    ScriptedGiopServer server;
    server.setHandler([](const RecordedRequest&) {
        return ScriptedReply::noException().delayed(std::chrono::milliseconds(50));
    });
    const auto clock = std::make_shared<VirtualOrbClock>();
    const auto core = OrbCore::create({}, clock);
    core->setOption(OrbCoreOption::kIdleSecondsBase);
    core->setOption(OrbCoreOption::kConnectionsPerEndpointBase + 4);
    const auto ref = core->stringToObject(server.corbaloc("k"))->getObjRef();
    burst(*ref, 8);
    clock->advance(24h);
    EXPECT_FALSE(server.waitForOpenConnectionsAtMost(0, 1500ms));
    // Set again, it closes them.
    core->setOption(OrbCoreOption::kIdleSecondsBase - 1);
    clock->advance(1s);
    EXPECT_TRUE(server.waitForOpenConnectionsAtMost(0, kSweepWait));
}

// One connection alone, as a program that calls from one thread has, is
// closed by the next call after the idle time, which opens a new one; until
// then it is kept.
TEST(IdleConnections, ALoneConnectionIsSweptOnUse) {
    ScriptedGiopServer server;
    const auto clock = std::make_shared<VirtualOrbClock>();
    const auto core = OrbCore::create({}, clock);
    const auto ref = core->stringToObject(server.corbaloc("k"))->getObjRef();
    ping(*ref);
    clock->advance(59s);
    ping(*ref);
    EXPECT_EQ(server.connectionCount(), 1);
    clock->advance(60s);
    ping(*ref);
    EXPECT_EQ(server.connectionCount(), 2);
    EXPECT_TRUE(server.waitForOpenConnectionsAtMost(1, kSweepWait));
}

}  // namespace
