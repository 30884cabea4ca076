// What a run counts: errors by kind and outside the latencies, a series
// of seconds that adds up to the totals, progress once a second.
#include "naming/load/load_run.hpp"
#include "tests/naming_load/load_test_calls.hpp"
#include "tests/naming_load/virtual_load_clock.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

using namespace quorvel::naming::load;
using namespace quorvel::test;

namespace {

using std::chrono::nanoseconds;
using namespace std::chrono_literals;

struct SeriesSums {
    uint64_t calls = 0;
    uint64_t errors = 0;
};

SeriesSums sumsOf(const std::vector<LoadSecond>& series) {
    SeriesSums sums;
    for (const LoadSecond& second : series) {
        sums.calls += second.calls;
        sums.errors += second.errors;
    }
    return sums;
}

// Every 10th call fails; the kind is asked on the failing thread, in the
// catch block (a rethrow outside one would end the program).
TEST(LoadAccounting, ErrorsAreCountedByKindAndNotTimed) {
    struct Row {
        const char* what;
        ErrorKind kind;
        std::string counted;
    };
    const std::vector<Row> rows{
        {"the kind named", kindFromWhat, "refused"},
        {"a kind that raises itself", []() -> std::string { throw std::logic_error("no name"); },
         LoadEngine::kUnknownErrorKind},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        VirtualLoadClock clock;
        LoadPlan plan;
        plan.calls = 1000;
        plan.warmup = 0s;
        std::thread::id callingThread;
        std::thread::id namingThread;
        LoadCall failing = serviceCall(clock, 1ms, 10);
        LoadEngine engine(
            plan,
            [&](size_t thread, uint64_t n) {
                callingThread = std::this_thread::get_id();
                failing(thread, n);
            },
            [&] {
                namingThread = std::this_thread::get_id();
                return row.kind();
            },
            clock);
        const LoadResult result = engine.run();

        const uint64_t failed = *plan.calls / 10;
        EXPECT_EQ(result.calls, *plan.calls);
        EXPECT_EQ(result.errors, failed);
        EXPECT_EQ(result.errorsByKind, (std::map<std::string, uint64_t>{{row.counted, failed}}));
        EXPECT_EQ(result.latency.count(), *plan.calls - failed);
        EXPECT_EQ(sumsOf(result.series).errors, failed);
        EXPECT_EQ(namingThread, callingThread);
    }
}

// 4.5 s at 1,000 calls a second on the virtual clock, every 10th failing:
// four whole seconds of 1,000 calls and a half one, progress after each
// whole one.
TEST(LoadAccounting, TheSeriesAddsUpAndProgressComesEverySecond) {
    VirtualLoadClock clock;
    LoadPlan plan;
    plan.rate = 1000;
    plan.duration = 4500ms;
    LoadEngine engine(plan, serviceCall(clock, 300us, 10), kindFromWhat, clock);
    std::vector<LoadProgress> progress;
    engine.setProgress([&](const LoadProgress& p) { progress.push_back(p); });
    const LoadResult result = engine.run();

    ASSERT_EQ(result.series.size(), 5u);
    const SeriesSums sums = sumsOf(result.series);
    EXPECT_EQ(sums.calls, result.calls);
    EXPECT_EQ(sums.errors, result.errors);
    EXPECT_GT(result.errors, 0u);

    ASSERT_EQ(progress.size(), 4u);
    uint64_t errorsBefore = 0;
    for (size_t i = 0; i < progress.size(); ++i) {
        EXPECT_EQ(progress[i].elapsed, (i + 1) * 1s);
        EXPECT_EQ(result.series[i].calls, static_cast<uint64_t>(plan.rate));
        EXPECT_EQ(progress[i].callsPerSecond, plan.rate);
        EXPECT_GE(progress[i].errors, errorsBefore);
        EXPECT_GT(progress[i].p99, 0ns);
        errorsBefore = progress[i].errors;
    }
    EXPECT_LE(errorsBefore, result.errors);
}

// Four threads at 2,000 calls a second for 1.2 s on the steady clock: the
// collector's sweep runs among the workers, and every call due is either
// made or counted as never sent, none beyond the timetable.
TEST(LoadAccounting, SeveralThreadsAddUpUnderTheCollector) {
    LoadPlan plan;
    plan.threads = 4;
    plan.rate = 2000;
    plan.duration = 1200ms;
    plan.warmup = 100ms;
    LoadEngine engine(
        plan,
        [](size_t, uint64_t n) {
            if (n % 10 == 9) throw std::runtime_error("refused");
        },
        kindFromWhat, steadyLoadClock());
    uint64_t progressCalls = 0;
    engine.setProgress([&](const LoadProgress&) { ++progressCalls; });
    const LoadResult result = engine.run();

    const auto scheduled = static_cast<uint64_t>(plan.rate * inSeconds(*plan.duration));
    EXPECT_EQ(result.calls + result.unsentCalls, scheduled);
    EXPECT_EQ(progressCalls, 1u);
    ASSERT_EQ(result.series.size(), 2u);
    const SeriesSums sums = sumsOf(result.series);
    EXPECT_EQ(sums.calls, result.calls);
    EXPECT_EQ(sums.errors, result.errors);
    EXPECT_EQ(result.errorsByKind.at("refused"), result.errors);
    EXPECT_EQ(result.latency.count(), result.calls - result.errors);
}

}  // namespace
