// How a run ends: exactly that many measured calls across threads after a
// warm-up that is made but not counted, and stop() ending it early.
#include "naming/load/load_run.hpp"
#include "tests/naming_load/load_test_calls.hpp"
#include "tests/naming_load/virtual_load_clock.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <stdexcept>
#include <vector>

using namespace quorvel::naming::load;
using namespace quorvel::test;

namespace {

using std::chrono::nanoseconds;
using namespace std::chrono_literals;

TEST(LoadEnds, ANumberOfCallsIsMadeExactlyOnSeveralThreads) {
    struct Row {
        const char* loop;
        double rate;
    };
    for (const Row& row : {Row{"closed loop", 0}, Row{"open loop", 20'000}}) {
        SCOPED_TRACE(row.loop);
        LoadPlan plan;
        plan.threads = 4;
        plan.calls = 3000;
        plan.rate = row.rate;
        plan.warmup = 50ms;
        // Each thread writes its own counters only.
        std::vector<uint64_t> made(plan.threads, 0);
        std::vector<uint64_t> misnumbered(plan.threads, 0);
        LoadEngine engine(
            plan,
            [&](size_t thread, uint64_t n) {
                if (n != made[thread]) ++misnumbered[thread];
                ++made[thread];
            },
            kindFromWhat, steadyLoadClock());
        const LoadResult result = engine.run();

        EXPECT_EQ(result.calls, *plan.calls);
        EXPECT_EQ(result.latency.count(), *plan.calls);
        EXPECT_EQ(result.errors, 0u);
        EXPECT_GT(result.elapsed, 0ns);
        const uint64_t allMade = std::accumulate(made.begin(), made.end(), uint64_t{0});
        EXPECT_GT(allMade, *plan.calls) << "the warm-up made no calls";
        EXPECT_EQ(std::accumulate(misnumbered.begin(), misnumbered.end(), uint64_t{0}), 0u);
    }
}

// Closed loop with a 1 ms call and open loop at 1,000 calls a second,
// after a warm-up of 0.5 s, on the virtual clock: stop() turns true at a
// set time, in the measured part or still in the warm-up.
TEST(LoadEnds, StopEndsTheRunWhereItWasAsked) {
    struct Row {
        const char* loop;
        double rate;
        nanoseconds service;
        nanoseconds stopAt;  // since the start
    };
    const nanoseconds warmup = 500ms;
    const std::vector<Row> rows{
        {"closed loop, measuring", 0, 1ms, 2500ms},
        {"open loop, measuring", 1000, 200us, 2500ms},
        {"closed loop, warming up", 0, 1ms, 300ms},
        {"open loop, warming up", 1000, 200us, 300ms},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.loop);
        VirtualLoadClock clock;
        LoadPlan plan;
        plan.rate = row.rate;
        plan.duration = 10s;
        plan.warmup = warmup;
        LoadEngine engine(plan, serviceCall(clock, row.service), kindFromWhat, clock);
        engine.setStop([&] { return clock.sinceEpoch() >= row.stopAt; });
        const LoadResult result = engine.run();

        const nanoseconds measured = std::max(row.stopAt - warmup, nanoseconds(0));
        const double perSecond = row.rate > 0 ? row.rate : 1 / inSeconds(row.service);
        EXPECT_TRUE(result.stopped);
        EXPECT_EQ(result.elapsed, measured);
        EXPECT_EQ(result.calls, static_cast<uint64_t>(perSecond * inSeconds(measured)));
    }
}

// Four threads on the steady clock: once stop() has said so, a thread
// ends after its call under way, so that at most one call each of the
// other threads begins after it.
TEST(LoadEnds, StopEndsEveryThreadAfterItsCurrentCall) {
    LoadPlan plan;
    plan.threads = 4;
    plan.duration = 10s;
    plan.warmup = 0s;
    const uint64_t stopAfter = 5000;
    std::atomic<uint64_t> made{0};
    std::atomic<bool> stopSaid{false};
    std::atomic<uint64_t> begunAfterStop{0};
    LoadEngine engine(
        plan,
        [&](size_t, uint64_t) {
            if (stopSaid.load()) ++begunAfterStop;
            ++made;
        },
        kindFromWhat, steadyLoadClock());
    engine.setStop([&] {
        if (made.load() < stopAfter) return false;
        stopSaid.store(true);
        return true;
    });
    const LoadResult result = engine.run();

    EXPECT_TRUE(result.stopped);
    EXPECT_LT(result.elapsed, *plan.duration);
    EXPECT_EQ(result.calls, made.load());
    EXPECT_GE(result.calls, stopAfter);
    EXPECT_LE(begunAfterStop.load(), plan.threads - 1);
}

TEST(LoadEnds, APlanThatCannotRunIsRejected) {
    struct Row {
        const char* what;
        LoadPlan plan;
    };
    auto plan = [](auto change) {
        LoadPlan p;
        change(p);
        return p;
    };
    const std::vector<Row> rows{
        {"no threads", plan([](LoadPlan& p) { p.threads = 0; })},
        {"both ends", plan([](LoadPlan& p) {
             p.duration = 1s;
             p.calls = 10;
         })},
        {"a negative duration", plan([](LoadPlan& p) { p.duration = -1s; })},
        {"a negative warm-up", plan([](LoadPlan& p) { p.warmup = -1s; })},
        {"a negative rate", plan([](LoadPlan& p) { p.rate = -5; })},
        {"an endless rate",
         plan([](LoadPlan& p) { p.rate = std::numeric_limits<double>::infinity(); })},
    };
    for (const Row& row : rows) {
        EXPECT_THROW(LoadEngine(
                         row.plan, [](size_t, uint64_t) {}, kindFromWhat, steadyLoadClock()),
                     std::invalid_argument)
            << row.what;
    }
}

}  // namespace
