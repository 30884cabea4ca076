// Latencies counted in buckets of at most 1 % relative width from 1 µs to
// 60 s (log-linear: 128 linear steps in every power of two), so that any
// percentile read from it is within 1 % of the true value. Histograms of
// several threads, or of runs on several machines, merge by adding their
// buckets; percentiles are always read from the buckets, never averaged.
#pragma once

#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

namespace quorvel::naming::load {

class LatencyHistogram {
public:
    // The layout the bucket indices refer to; a saved histogram with
    // another layout cannot be merged (fromBuckets raises).
    static constexpr uint32_t kSubBuckets = 128;
    static constexpr std::chrono::nanoseconds kLowest{1'000};            // 1 µs
    static constexpr std::chrono::nanoseconds kHighest{60'000'000'000};  // 60 s

    LatencyHistogram();

    // How many buckets the layout has: indices run from 0 (the bucket of
    // kLowest) to bucketCount() - 1 (the bucket of kHighest).
    static uint32_t bucketCount();

    // Values below kLowest count as kLowest, above kHighest as kHighest.
    void record(std::chrono::nanoseconds latency);
    void merge(const LatencyHistogram& other);
    void clear();

    uint64_t count() const { return count_; }
    // Exact, as recorded (after clamping); 0 when empty.
    std::chrono::nanoseconds min() const;
    std::chrono::nanoseconds max() const;
    // The value at or below which share (0..1) of the calls lie, within
    // 1 %; 0 when empty. percentile(1.0) is max().
    std::chrono::nanoseconds percentile(double share) const;

    // The non-empty buckets as (index, count), by index, and back: what a
    // report carries so that runs can be merged later. fromBuckets raises
    // std::invalid_argument for an index out of range.
    std::vector<std::pair<uint32_t, uint64_t>> buckets() const;
    static LatencyHistogram fromBuckets(const std::vector<std::pair<uint32_t, uint64_t>>& buckets,
                                        std::chrono::nanoseconds min, std::chrono::nanoseconds max);

private:
    std::vector<uint64_t> counts_;
    uint64_t count_ = 0;
    int64_t min_ = 0;
    int64_t max_ = 0;
};

}  // namespace quorvel::naming::load
