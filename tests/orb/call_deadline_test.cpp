// One deadline per user-level call: nested calls take the earlier one, and
// reading the reply counts as part of the call; a call is a scope on its
// own thread. What the deadlines decide is checked on a virtual clock; a
// silent peer cut off by an outer deadline, on the real one.
#include "tests/support/expect_error.hpp"
#include "tests/support/scripted_giop_server.hpp"
#include "tests/support/virtual_orb_clock.hpp"

#include "orb/api/orb_core.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/base/orb_system_exception.hpp"
#include "orb/invocation/orb_call.hpp"
#include "orb/invocation/orb_request.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

using namespace quorvel::orb;
using namespace quorvel::test;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::shared_ptr<OrbCore> coreWith(std::chrono::milliseconds deadline,
                                  std::shared_ptr<const OrbClock> clock = nullptr) {
    OrbSettings settings;
    settings.deadline = deadline;
    return OrbCore::create(settings, std::move(clock));
}

TEST(CallDeadline, NestedCallsTakeTheEarlierDeadline) {
    const auto clock = std::make_shared<VirtualOrbClock>();
    const auto t0 = VirtualOrbClock::kEpoch;
    EXPECT_FALSE(OrbCall(0ms, clock).deadline().bounded()) << "no deadline";
    auto outer = std::make_unique<OrbCall>(200ms, clock);
    EXPECT_EQ(outer->deadline().at(), t0 + 200ms);
    clock->advance(100ms);
    {
        const OrbCall longer(5000ms, clock);
        EXPECT_EQ(longer.deadline().at(), t0 + 200ms);
        EXPECT_EQ(longer.deadline().budget(), 200ms) << "messages name the budget that holds";
        const OrbCall none(0ms, clock);
        EXPECT_EQ(none.deadline().at(), t0 + 200ms);
        const OrbCall shorter(50ms, clock);
        EXPECT_EQ(shorter.deadline().at(), t0 + 150ms);
        EXPECT_EQ(shorter.deadline().budget(), 50ms);
        const OrbCall sameTime(100ms, clock);
        EXPECT_EQ(sameTime.deadline().budget(), 50ms) << "the earlier of two that fall together";
        // A call on the real clock cannot be compared with the virtual
        // ones around it: it keeps its own.
        const OrbCall real(5000ms);
        EXPECT_EQ(real.deadline().budget(), 5000ms);
    }
    // Calls may end out of order: one begun within another keeps the
    // deadline it got, and a call that is gone no longer counts.
    auto second = std::make_unique<OrbCall>(5000ms, clock);
    EXPECT_EQ(second->deadline().at(), t0 + 200ms);
    outer.reset();
    EXPECT_EQ(OrbCall(5000ms, clock).deadline().at(), t0 + 200ms);
    second.reset();
    EXPECT_FALSE(OrbCall(0ms, clock).deadline().bounded());
    EXPECT_EQ(OrbCall(5000ms, clock).deadline().at(), t0 + 100ms + 5000ms);
}

// A call whose deadline passed before it could begin fails before any
// octet goes out, naming the operation and the budget that held.
TEST(CallDeadline, APassedDeadlineFailsBeforeAnyConnection) {
    ScriptedGiopServer server;
    const auto clock = std::make_shared<VirtualOrbClock>();
    auto ref = coreWith(5000ms, clock)->stringToObject(server.corbaloc("k"))->getObjRef();
    const OrbCall outer(100ms, clock);
    clock->advance(100ms);
    const auto error = errorOf([&] { ref->createRequest("op", 0)->invoke(true); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), SystemExceptionKind::TIMEOUT);
    EXPECT_EQ(error->minor(), 0u);
    EXPECT_EQ(error->completed(), CompletionStatus::No);
    EXPECT_NE(error->description().find(
                  ", completed NO, \"op\": the call's deadline of 100 ms has passed"),
              std::string::npos)
        << error->description();
    EXPECT_EQ(server.connectionCount(), 0) << "a connection was made past the deadline";
}

// A reply read after the call's deadline raises TIMEOUT part-way.
TEST(CallDeadline, DecodingTheReplyCountsTowardsTheDeadline) {
    ScriptedGiopServer server;
    constexpr int kStrings = 5000;
    server.enqueue(ScriptedReply::noException([](OrbStream& out) {
        for (int i = 0; i < kStrings; ++i) out.writeString("s");
    }));
    const auto clock = std::make_shared<VirtualOrbClock>();
    auto ref = coreWith(300ms, clock)->stringToObject(server.corbaloc("k"))->getObjRef();
    auto request = ref->createRequest("op", 0);
    ASSERT_FALSE(request->invoke(true));
    request->replyStream().readString();  // within the deadline
    clock->advance(300ms);
    int read = 1;
    const auto error = errorOf([&] {
        for (; read < kStrings; ++read) request->replyStream().readString();
    });
    ASSERT_TRUE(error) << "the whole reply was read past the deadline";
    EXPECT_EQ(error->kind(), SystemExceptionKind::TIMEOUT);
    EXPECT_EQ(error->completed(), CompletionStatus::Yes);
    EXPECT_NE(error->description().find("decoding the reply: the call's deadline of 300 ms "
                                        "has passed"),
              std::string::npos)
        << error->description();
    EXPECT_LT(read, kStrings);
}

// Requests made while an outer call is under way on the same thread (its
// reply being read) end by the outer deadline, whatever their own ORB's.
TEST(CallDeadline, RequestsDuringAnOuterCallEndByItsDeadline) {
    ScriptedGiopServer outerServer;
    ScriptedGiopServer silent;
    silent.setHandler([](const RecordedRequest&) { return ScriptedReply::silence(); });
    const auto patient = coreWith(10000ms);
    const std::string silentAddress = silent.host() + ":" + std::to_string(silent.port());
    const std::vector<std::pair<const char*, std::function<void()>>> nested = {
        {"a request",
         [&] {
             patient->stringToObject("corbaloc::" + silentAddress + "/k")
                 ->getObjRef()
                 ->createRequest("op", 0)
                 ->invoke(true);
         }},
        {"a corbaname conversion",
         [&] { patient->stringToObject("corbaname::" + silentAddress + "#a/b"); }},
    };
    for (const auto& [name, call] : nested) {
        SCOPED_TRACE(name);
        auto outer = coreWith(400ms)->stringToObject(outerServer.corbaloc("k"))->getObjRef();
        const auto started = Clock::now();
        const OrbCall outerCall(outer->core()->settings().deadline);
        auto request = outer->createRequest("op", 0);
        request->invoke(true);
        const auto error = errorOf(call);
        const auto elapsed = Clock::now() - started;
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), SystemExceptionKind::TIMEOUT) << error->what();
        EXPECT_GE(elapsed, 400ms);
        EXPECT_LT(elapsed, 400ms + 500ms) << "the nested call ran on its own deadline";
    }
}

// A call ends with its scope, not with its request object: a request kept
// alive, or destroyed on another thread, bounds no later call, even once
// its deadline has passed.
TEST(CallDeadline, ARequestKeptAliveOrDestroyedElsewhereBoundsNoLaterCall) {
    ScriptedGiopServer server;
    const auto clock = std::make_shared<VirtualOrbClock>();
    const auto hasty = coreWith(200ms, clock);
    const auto patient = coreWith(5000ms, clock);
    auto laterRef = patient->stringToObject(server.corbaloc("k"))->getObjRef();
    std::vector<std::shared_ptr<OrbRequest>> kept;
    const std::vector<std::pair<const char*, std::function<void(std::shared_ptr<OrbRequest>)>>>
        fates = {
            {"kept alive", [&](std::shared_ptr<OrbRequest> request) { kept.push_back(request); }},
            {"destroyed on another thread",
             [](std::shared_ptr<OrbRequest> request) {
                 std::thread([kept = std::move(request)]() mutable { kept.reset(); }).join();
             }},
        };
    for (const auto& [name, fate] : fates) {
        SCOPED_TRACE(name);
        auto request =
            hasty->stringToObject(server.corbaloc("k"))->getObjRef()->createRequest("op", 0);
        ASSERT_FALSE(request->invoke(true));
        fate(std::move(request));
        clock->advance(250ms);  // past the hasty call's deadline
        const auto error = errorOf([&] { laterRef->createRequest("op", 0)->invoke(true); });
        EXPECT_FALSE(error) << error->what();
    }
}

}  // namespace
