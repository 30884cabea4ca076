// Results merged, as the runner merges its workers' totals and --merge the
// reports of runs made at the same time: counts and lateness summed,
// histograms merged, the longer elapsed and the most late kept, the series
// added second by second.
#include "naming/load/load_run.hpp"

#include <gtest/gtest.h>

using namespace quorvel::naming::load;

namespace {

using std::chrono::nanoseconds;
using namespace std::chrono_literals;

LoadResult resultOf(uint64_t calls, uint64_t errors, nanoseconds elapsed,
                    std::vector<nanoseconds> latencies, std::vector<LoadSecond> series) {
    LoadResult result;
    result.calls = calls;
    result.errors = errors;
    result.elapsed = elapsed;
    for (const nanoseconds latency : latencies) result.latency.record(latency);
    result.series = std::move(series);
    return result;
}

TEST(LoadResultMerge, SumsCountsAndKeepsTheMost) {
    LoadResult a = resultOf(10, 2, 3s, {10us, 20us}, {{6, 1, 10us, 20us}, {4, 1, 0ns, 0ns}});
    a.errorsByKind = {{"TRANSIENT", 2}};
    a.lateCalls = 3;
    a.mostLate = 5ms;
    a.totalLate = 9ms;
    a.unsentCalls = 1;
    LoadResult b = resultOf(7, 1, 2s, {5us, 40us, 40us}, {{7, 1, 5us, 40us}});
    b.errorsByKind = {{"TRANSIENT", 1}, {"NotFound", 4}};
    b.lateCalls = 1;
    b.mostLate = 8ms;
    b.totalLate = 8ms;
    b.stopped = true;

    LoadResult merged = a;
    merged.merge(b);
    EXPECT_EQ(merged.calls, 17u);
    EXPECT_EQ(merged.errors, 3u);
    const std::map<std::string, uint64_t> kinds = {{"NotFound", 4}, {"TRANSIENT", 3}};
    EXPECT_EQ(merged.errorsByKind, kinds);
    EXPECT_EQ(merged.latency.count(), 5u);
    EXPECT_EQ(merged.latency.min(), std::min(a.latency.min(), b.latency.min()));
    EXPECT_EQ(merged.latency.max(), std::max(a.latency.max(), b.latency.max()));
    EXPECT_EQ(merged.elapsed, 3s);
    EXPECT_EQ(merged.lateCalls, 4u);
    EXPECT_EQ(merged.mostLate, 8ms);
    EXPECT_EQ(merged.totalLate, 17ms);
    EXPECT_EQ(merged.unsentCalls, 1u);
    EXPECT_TRUE(merged.stopped);
    ASSERT_EQ(merged.series.size(), 2u);
    EXPECT_EQ(merged.series[0].calls, 13u);
    EXPECT_EQ(merged.series[0].errors, 2u);
    EXPECT_EQ(merged.series[1].calls, 4u);
    EXPECT_EQ(merged.series[1].errors, 1u);
}

// Merging into an empty result gives the other's counts, whichever is the
// longer series; an empty result merged in changes nothing.
TEST(LoadResultMerge, EmptySidesChangeNothing) {
    const LoadResult run = resultOf(5, 1, 1s, {30us}, {{3, 0, 30us, 30us}, {2, 1, 0ns, 0ns}});
    for (const bool emptyFirst : {true, false}) {
        SCOPED_TRACE(emptyFirst);
        LoadResult merged = emptyFirst ? LoadResult{} : run;
        merged.merge(emptyFirst ? run : LoadResult{});
        EXPECT_EQ(merged.calls, run.calls);
        EXPECT_EQ(merged.errors, run.errors);
        EXPECT_EQ(merged.elapsed, run.elapsed);
        EXPECT_EQ(merged.latency.count(), run.latency.count());
        EXPECT_EQ(merged.latency.min(), run.latency.min());
        EXPECT_EQ(merged.latency.max(), run.latency.max());
        ASSERT_EQ(merged.series.size(), run.series.size());
        for (size_t i = 0; i < run.series.size(); ++i) {
            EXPECT_EQ(merged.series[i].calls, run.series[i].calls);
            EXPECT_EQ(merged.series[i].errors, run.series[i].errors);
        }
        EXPECT_FALSE(merged.stopped);
    }
}

}  // namespace
