// The latency histogram: percentiles within 1 % over the whole range,
// clamping, merging, and the buckets a report carries.
#include "naming/load/latency_histogram.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

using namespace quorvel::naming::load;

namespace {

using std::chrono::nanoseconds;
using namespace std::chrono_literals;

void expectWithinOnePercent(nanoseconds read, nanoseconds truth) {
    EXPECT_LE(std::abs(static_cast<double>(read.count() - truth.count())),
              0.01 * static_cast<double>(truth.count()))
        << "read " << read.count() << " ns for " << truth.count() << " ns";
}

// Lognormal around 2 ms with a long tail, from a fixed seed.
std::vector<nanoseconds> knownLatencies(size_t count, uint64_t seed) {
    std::mt19937_64 random(seed);
    std::lognormal_distribution<double> micros(std::log(2000.0), 1.0);
    std::vector<nanoseconds> values;
    for (size_t i = 0; i < count; ++i)
        values.push_back(nanoseconds(std::llround(micros(random) * 1000)));
    return values;
}

LatencyHistogram recorded(const std::vector<nanoseconds>& values) {
    LatencyHistogram histogram;
    for (nanoseconds value : values) histogram.record(value);
    return histogram;
}

TEST(LatencyHistogram, EveryRankIsReadWithinOnePercentFromOneMicrosecondToSixtySeconds) {
    // The edges of the range and of powers of two, and a sweep 0.3 % apart.
    std::vector<nanoseconds> values{1us,         1001ns, 1023ns,           1024ns, 1025ns,
                                    2047ns,      2048ns, 999'999ns,        1ms,    1'048'575ns,
                                    1'048'576ns, 1s,     59'999'999'999ns, 60s};
    for (double v = 1000; v < 60e9; v *= 1.003) values.push_back(nanoseconds(std::llround(v)));
    std::sort(values.begin(), values.end());
    const LatencyHistogram histogram = recorded(values);
    ASSERT_EQ(histogram.count(), values.size());
    for (size_t rank = 1; rank <= values.size(); ++rank) {
        const double share = static_cast<double>(rank) / static_cast<double>(values.size());
        expectWithinOnePercent(histogram.percentile(share), values[rank - 1]);
    }
}

TEST(LatencyHistogram, PercentilesOfAKnownDistributionAreWithinOnePercent) {
    std::vector<nanoseconds> values = knownLatencies(100'000, 7);
    const LatencyHistogram histogram = recorded(values);
    std::sort(values.begin(), values.end());
    for (double share : {0.001, 0.1, 0.5, 0.9, 0.99, 0.999, 0.9999}) {
        const auto rank =
            static_cast<size_t>(std::ceil(share * static_cast<double>(values.size())));
        SCOPED_TRACE(share);
        expectWithinOnePercent(histogram.percentile(share), values[rank - 1]);
    }
    EXPECT_EQ(histogram.percentile(0), values.front());
    EXPECT_EQ(histogram.min(), values.front());
    EXPECT_EQ(histogram.percentile(1), values.back());
    EXPECT_EQ(histogram.max(), values.back());
}

TEST(LatencyHistogram, ValuesAndPercentilesStayInTheRangeRecorded) {
    struct Row {
        std::vector<nanoseconds> recorded;
        nanoseconds min, max;
    };
    const std::vector<Row> rows{
        {{1ns}, LatencyHistogram::kLowest, LatencyHistogram::kLowest},
        {{-5ns, 3ms}, LatencyHistogram::kLowest, 3ms},
        {{2min, 10s}, 10s, LatencyHistogram::kHighest},
        // Inside one bucket: its edges lie outside what was recorded.
        {{1003ns, 1003ns, 1003ns}, 1003ns, 1003ns},
        {{1'000'001ns, 1'000'002ns}, 1'000'001ns, 1'000'002ns},
    };
    for (const Row& row : rows) {
        const LatencyHistogram histogram = recorded(row.recorded);
        EXPECT_EQ(histogram.min(), row.min);
        EXPECT_EQ(histogram.max(), row.max);
        for (double share : {0.0, 0.3, 0.5, 0.99, 1.0}) {
            EXPECT_GE(histogram.percentile(share), row.min) << share;
            EXPECT_LE(histogram.percentile(share), row.max) << share;
        }
    }
}

TEST(LatencyHistogram, AnEmptyOneReadsZero) {
    LatencyHistogram histogram = recorded({5ms});
    histogram.clear();
    EXPECT_EQ(histogram.count(), 0u);
    EXPECT_EQ(histogram.min(), 0ns);
    EXPECT_EQ(histogram.max(), 0ns);
    EXPECT_EQ(histogram.percentile(0.5), 0ns);
    EXPECT_TRUE(histogram.buckets().empty());
}

TEST(LatencyHistogram, MergingEqualsRecordingAllIntoOne) {
    const std::vector<nanoseconds> values = knownLatencies(30'000, 11);
    const LatencyHistogram all = recorded(values);
    // Three parts, one of them empty, merged into an empty histogram.
    std::vector<LatencyHistogram> parts(3);
    for (size_t i = 0; i < values.size(); ++i) parts[i % 2 == 0 ? 0 : 2].record(values[i]);
    LatencyHistogram merged;
    for (const LatencyHistogram& part : parts) merged.merge(part);
    EXPECT_EQ(merged.buckets(), all.buckets());
    EXPECT_EQ(merged.count(), all.count());
    EXPECT_EQ(merged.min(), all.min());
    EXPECT_EQ(merged.max(), all.max());
}

TEST(LatencyHistogram, ItsBucketsMakeTheSameHistogramAgain) {
    const LatencyHistogram original = recorded(knownLatencies(20'000, 3));
    const LatencyHistogram copy =
        LatencyHistogram::fromBuckets(original.buckets(), original.min(), original.max());
    EXPECT_EQ(copy.buckets(), original.buckets());
    EXPECT_EQ(copy.count(), original.count());
    for (double share : {0.0, 0.25, 0.5, 0.9, 0.99, 0.999, 1.0}) {
        EXPECT_EQ(copy.percentile(share), original.percentile(share)) << share;
    }
}

TEST(LatencyHistogram, BucketsOutOfTheLayoutAreRejected) {
    const uint32_t last = LatencyHistogram::bucketCount() - 1;
    EXPECT_NO_THROW(LatencyHistogram::fromBuckets({{0, 1}, {last, 1}}, 1us, 60s));
    for (uint32_t index : {last + 1, UINT32_MAX}) {
        EXPECT_THROW(LatencyHistogram::fromBuckets({{0, 1}, {index, 1}}, 1us, 60s),
                     std::invalid_argument)
            << index;
    }
}

}  // namespace
