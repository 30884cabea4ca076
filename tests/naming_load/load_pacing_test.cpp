// Open loop on the virtual clock: the rate is kept, and latencies are
// timed from when each call was due, so a server that cannot keep up
// shows in them instead of slowing the schedule down.
#include "naming/load/load_run.hpp"
#include "tests/naming_load/load_test_calls.hpp"
#include "tests/naming_load/virtual_load_clock.hpp"

#include <gtest/gtest.h>

using namespace quorvel::naming::load;
using namespace quorvel::test;

namespace {

using std::chrono::nanoseconds;
using namespace std::chrono_literals;

TEST(LoadPacing, OpenLoopKeepsItsRate) {
    VirtualLoadClock clock;
    const nanoseconds service = 200us;
    LoadPlan plan;
    plan.rate = 1000;
    plan.duration = 5s;
    LoadEngine engine(plan, serviceCall(clock, service), kindFromWhat, clock);
    const LoadResult result = engine.run();

    const double scheduled = plan.rate * inSeconds(*plan.duration);
    EXPECT_NEAR(static_cast<double>(result.calls), scheduled, 0.02 * scheduled);
    EXPECT_EQ(result.elapsed, *plan.duration);
    EXPECT_NEAR(result.callsPerSecond(), plan.rate, 0.02 * plan.rate);
    EXPECT_EQ(result.lateCalls, 0u);
    EXPECT_EQ(result.unsentCalls, 0u);
    EXPECT_FALSE(result.stopped);
    EXPECT_NEAR(static_cast<double>(result.latency.percentile(0.5).count()),
                static_cast<double>(service.count()), 0.01 * static_cast<double>(service.count()));
}

// One thread with a 2 ms service time makes 500 calls a second of the
// 1,000 due: each goes out later than the one before. Timed from the due
// time the latencies grow with the run, so a run twice as long has about
// twice the p99; timed from the send they would all be 2 ms.
TEST(LoadPacing, AServerThatFallsBehindShowsInTheLatencies) {
    const nanoseconds service = 2ms;
    auto runFor = [service](nanoseconds duration) {
        VirtualLoadClock clock;
        LoadPlan plan;
        plan.rate = 1000;
        plan.duration = duration;
        plan.warmup = 0s;
        LoadEngine engine(plan, serviceCall(clock, service), kindFromWhat, clock);
        LoadResult result = engine.run();

        const double served = inSeconds(duration) / inSeconds(service);
        EXPECT_NEAR(static_cast<double>(result.calls), served, 0.01 * served);
        EXPECT_GT(static_cast<double>(result.lateCalls), 0.99 * static_cast<double>(result.calls));
        EXPECT_GT(result.totalLate, result.mostLate);
        // The backlog left at the end: due, never sent.
        EXPECT_EQ(result.calls + result.unsentCalls,
                  static_cast<uint64_t>(plan.rate * inSeconds(duration)));
        return result;
    };
    const LoadResult shorter = runFor(2s);
    const LoadResult longer = runFor(4s);

    EXPECT_GT(shorter.latency.percentile(0.99), 100 * service);
    const double growth =
        inSeconds(longer.latency.percentile(0.99)) / inSeconds(shorter.latency.percentile(0.99));
    EXPECT_NEAR(growth, 2.0, 0.1);
}

}  // namespace
