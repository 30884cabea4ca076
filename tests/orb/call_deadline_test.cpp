// One deadline per user-level call: nested calls take the earlier one, and
// reading the reply counts as part of the call; a call is a scope on its
// own thread.
#include "tests/support/expect_error.hpp"
#include "tests/support/scripted_giop_server.hpp"

#include "orb/invocation/orb_call.hpp"
#include "orb/api/orb_core.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/invocation/orb_request.hpp"
#include "orb/base/orb_system_exception.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

using namespace quorvel::orb;
using namespace quorvel::test;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::shared_ptr<OrbCore> coreWith(std::chrono::milliseconds deadline) {
    OrbSettings settings;
    settings.deadline = deadline;
    return OrbCore::create(settings);
}

TEST(CallDeadline, NestedCallsTakeTheEarlierDeadline) {
    EXPECT_EQ(OrbCall(0ms).deadline(), Clock::time_point::max()) << "no deadline";
    auto outer = std::make_unique<OrbCall>(200ms);
    {
        const OrbCall longer(5000ms);
        EXPECT_EQ(longer.deadline(), outer->deadline());
        EXPECT_EQ(longer.budget(), 200ms) << "messages name the budget that holds";
        const OrbCall none(0ms);
        EXPECT_EQ(none.deadline(), outer->deadline());
        const OrbCall shorter(50ms);
        EXPECT_LT(shorter.deadline(), outer->deadline());
        EXPECT_EQ(shorter.budget(), 50ms);
    }
    // Calls may end out of order: one begun within another keeps the
    // deadline it got, and a call that is gone no longer counts.
    auto second = std::make_unique<OrbCall>(5000ms);
    outer.reset();
    EXPECT_EQ(OrbCall(5000ms).deadline(), second->deadline());
    second.reset();
    EXPECT_EQ(OrbCall(0ms).deadline(), Clock::time_point::max());
}

// A reply read after the call's deadline raises TIMEOUT part-way.
TEST(CallDeadline, DecodingTheReplyCountsTowardsTheDeadline) {
    ScriptedGiopServer server;
    constexpr int kStrings = 5000;
    server.enqueue(ScriptedReply::noException([](OrbStream& out) {
        for (int i = 0; i < kStrings; ++i) out.writeString("s");
    }));
    auto ref = coreWith(300ms)->stringToObject(server.corbaloc("k"))->getObjRef();
    auto request = ref->createRequest("op", 0);
    ASSERT_FALSE(request->invoke(true));
    std::this_thread::sleep_for(350ms);
    int read = 0;
    const auto error = errorOf([&] {
        for (; read < kStrings; ++read) request->replyStream().readString();
    });
    ASSERT_TRUE(error) << "the whole reply was read past the deadline";
    EXPECT_EQ(error->kind(), SystemExceptionKind::TIMEOUT);
    EXPECT_NE(error->description().find("300 ms"), std::string::npos) << error->description();
    EXPECT_LT(read, kStrings);
}

// Requests made while an outer call is under way on the same thread (its
// reply being read) end by the outer deadline, whatever their own ORB's.
TEST(CallDeadline, RequestsDuringAnOuterCallEndByItsDeadline) {
    ScriptedGiopServer outerServer;
    ScriptedGiopServer silent;
    silent.setHandler([](const RecordedRequest&) { return ScriptedReply::silence(); });
    const auto patient = coreWith(10000ms);
    const std::string silentAddress =
        silent.host() + ":" + std::to_string(silent.port());
    const std::vector<std::pair<const char*, std::function<void()>>> nested = {
        {"a request", [&] {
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
// alive, or destroyed on another thread, bounds no later call.
TEST(CallDeadline, ARequestKeptAliveOrDestroyedElsewhereBoundsNoLaterCall) {
    ScriptedGiopServer quick;
    ScriptedGiopServer slow;
    slow.setHandler([](const RecordedRequest&) {
        std::this_thread::sleep_for(400ms);
        return ScriptedReply::noException();
    });
    const auto hasty = coreWith(200ms);
    const auto patient = coreWith(5000ms);
    auto slowRef = patient->stringToObject(slow.corbaloc("k"))->getObjRef();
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
        auto request = hasty->stringToObject(quick.corbaloc("k"))->getObjRef()->createRequest("op", 0);
        ASSERT_FALSE(request->invoke(true));
        fate(std::move(request));
        std::this_thread::sleep_for(250ms);  // past the hasty call's deadline
        const auto error = errorOf([&] { slowRef->createRequest("op", 0)->invoke(true); });
        EXPECT_FALSE(error) << error->what();
    }
}

}  // namespace
