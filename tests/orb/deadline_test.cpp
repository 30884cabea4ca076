// The deadline of a call on a virtual clock: the time left as the clock
// moves, the earlier of two, and what each stage of a call raises once its
// deadline has passed (names, budgets, minor codes, completion). The
// waits on a socket and for a connection last until the deadline passes on
// the ORB's clock, not on the real one.
#include "tests/support/expect_error.hpp"
#include "tests/support/scripted_giop_server.hpp"
#include "tests/support/virtual_orb_clock.hpp"

#include "orb/base/orb_deadline.hpp"
#include "orb/base/orb_system_exception.hpp"
#include "orb/transport/giop_assembler.hpp"
#include "orb/transport/orb_connection.hpp"
#include "orb/transport/orb_connection_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace quorvel::orb;
using namespace quorvel::test;

namespace {

using namespace std::chrono_literals;

TEST(Deadline, TimeLeftFollowsTheClock) {
    const auto clock = std::make_shared<VirtualOrbClock>();
    const Deadline deadline = Deadline::after(100ms, clock);
    ASSERT_TRUE(deadline.bounded());
    EXPECT_EQ(deadline.at(), VirtualOrbClock::kEpoch + 100ms);
    EXPECT_EQ(deadline.budget(), 100ms);
    const struct {
        std::chrono::milliseconds step;
        std::chrono::milliseconds left;
        bool expired;
    } steps[] = {{0ms, 100ms, false},
                 {30ms, 70ms, false},
                 {69ms, 1ms, false},
                 {1ms, 0ms, true},
                 {500ms, 0ms, true}};
    for (const auto& step : steps) {
        clock->advance(step.step);
        SCOPED_TRACE(std::to_string((clock->now() - VirtualOrbClock::kEpoch) / 1ms) + " ms on");
        EXPECT_EQ(deadline.remaining(), step.left);
        EXPECT_EQ(deadline.expired(), step.expired);
    }
    for (const Deadline& none : {Deadline(), Deadline::after(0ms, clock)}) {
        EXPECT_FALSE(none.bounded());
        EXPECT_FALSE(none.expired());
        EXPECT_EQ(none.remaining(), OrbClock::duration::max());
        EXPECT_EQ(none.at(), OrbClock::time_point::max());
    }
}

TEST(Deadline, TheEarlierOfTwoOnOneClock) {
    const auto clock = std::make_shared<VirtualOrbClock>();
    const auto other = std::make_shared<VirtualOrbClock>();
    const Deadline near = Deadline::after(100ms, clock);
    const Deadline far = Deadline::after(500ms, clock);
    const Deadline alsoNear = Deadline::after(100ms, clock);
    const Deadline elsewhere = Deadline::after(50ms, other);
    const Deadline none;
    const struct {
        const char* name;
        const Deadline& a;
        const Deadline& b;
        const Deadline& earlier;
    } cases[] = {
        {"a earlier", near, far, near},
        {"b earlier", far, near, near},
        {"falling together: a", near, alsoNear, near},
        {"b none", near, none, near},
        {"a none", none, far, far},
        {"both none", none, none, none},
        {"another clock: a stays", far, elsewhere, far},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(&Deadline::earlierOf(c.a, c.b), &c.earlier);
    }
}

// What each stage raises once the call's deadline of 100 ms has passed:
// TRANSIENT while still resolving or connecting (the call may go to
// another address), TIMEOUT after.
TEST(DeadlineStages, APassedDeadlineNamesTheStageAndTheBudget) {
    ScriptedGiopServer server;
    server.setHandler([](const RecordedRequest&) { return ScriptedReply::silence(); });
    const auto clock = std::make_shared<VirtualOrbClock>();
    const Deadline passed = Deadline::after(100ms, clock);
    clock->advance(100ms);
    const IiopEndpoint numeric{"127.0.0.1", server.port()};
    const std::string port = std::to_string(server.port());
    const auto pool = ConnectionPool::create();
    ConnectionLease busy;  // the one connection the pool may open, in use

    const struct {
        const char* stage;
        std::function<void()> run;
        SystemExceptionKind kind;
        uint32_t minor;
        CompletionStatus completed;
        std::string text;
    } stages[] = {
        {"resolving the host name",
         [&] {
             Connection({"localhost", server.port()}).connect(passed);
         },
         SystemExceptionKind::TRANSIENT, OrbMinor::kConnectFailed, CompletionStatus::No,
         "could not resolve the host name of localhost:" + port +
             " (0 ms of lookup) within 100 ms"},
        {"connecting", [&] { Connection(numeric).connect(passed); }, SystemExceptionKind::TRANSIENT,
         OrbMinor::kConnectFailed, CompletionStatus::No,
         "could not connect to 127.0.0.1:" + port + " within 100 ms"},
        {"waiting for a connection",
         [&] {
             busy = pool->lease(numeric, CharCodeSet::Latin1, 1, Deadline());
             pool->lease(numeric, CharCodeSet::Latin1, 1, passed);
         },
         SystemExceptionKind::TIMEOUT, 0, CompletionStatus::No,
         "all 1 connections to 127.0.0.1:" + port +
             " were in use: the call's deadline of 100 ms has passed"},
        {"waiting for the reply",
         [&] {
             Connection connection(numeric);
             connection.connect(Deadline());
             GiopAssembler assembler(giop::kDefaultMaxMessageSize, connection.endpointText());
             const auto closedAfter = [&] {
                 EXPECT_FALSE(connection.isOpen()) << "a timed-out connection stays open";
             };
             try {
                 connection.receiveHead(assembler, passed, false);
             } catch (...) {
                 closedAfter();
                 throw;
             }
         },
         SystemExceptionKind::TIMEOUT, 0, CompletionStatus::Maybe,
         "no reply from 127.0.0.1:" + port + " within 100 ms"},
    };
    for (const auto& s : stages) {
        SCOPED_TRACE(s.stage);
        const auto error = errorOf(s.run);
        ASSERT_TRUE(error) << "no error past the deadline";
        EXPECT_EQ(error->kind(), s.kind) << error->what();
        EXPECT_EQ(error->minor(), s.minor);
        EXPECT_EQ(error->completed(), s.completed);
        EXPECT_TRUE(error->description().ends_with(", " + s.text)) << error->description();
    }
}

// A wait for the reply, or for a connection, lasts until the deadline has
// passed on the ORB's clock: the real time that goes by meanwhile does not
// end it, and the clock moving past the deadline does.
TEST(DeadlineStages, WaitsEndWhenTheDeadlinePassesOnTheOrbsClock) {
    ScriptedGiopServer server;
    server.setHandler([](const RecordedRequest&) { return ScriptedReply::silence(); });
    const IiopEndpoint endpoint{"127.0.0.1", server.port()};
    const auto pool = ConnectionPool::create();
    const ConnectionLease busy = pool->lease(endpoint, CharCodeSet::Latin1, 1, Deadline());
    Connection silent(endpoint);
    silent.connect(Deadline());

    const struct {
        const char* wait;
        std::function<void(const Deadline&)> run;
    } waits[] = {
        {"for the reply",
         [&](const Deadline& deadline) {
             GiopAssembler assembler(giop::kDefaultMaxMessageSize, silent.endpointText());
             silent.receiveHead(assembler, deadline, false);
         }},
        {"for a connection",
         [&](const Deadline& deadline) {
             pool->lease(endpoint, CharCodeSet::Latin1, 1, deadline);
         }},
    };
    // Three times the virtual deadline goes by in real time before the
    // clock is moved past it.
    constexpr auto kVirtualBudget = 50ms;
    constexpr auto kRealWait = 3 * kVirtualBudget;
    for (const auto& w : waits) {
        SCOPED_TRACE(w.wait);
        const auto clock = std::make_shared<VirtualOrbClock>();
        const Deadline deadline = Deadline::after(kVirtualBudget, clock);
        std::atomic<bool> moved{false};
        std::thread mover([&] {
            std::this_thread::sleep_for(kRealWait);
            moved = true;
            clock->advance(kVirtualBudget);
        });
        const auto error = errorOf([&] { w.run(deadline); });
        const bool movedFirst = moved;
        mover.join();
        ASSERT_TRUE(error) << "the wait ended without an error";
        EXPECT_EQ(error->kind(), SystemExceptionKind::TIMEOUT) << error->what();
        EXPECT_TRUE(movedFirst) << "the wait ended by the real clock";
    }
}

}  // namespace
