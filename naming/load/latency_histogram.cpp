#include "naming/load/latency_histogram.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>
#include <string>

namespace quorvel::naming::load {

namespace {

using std::chrono::nanoseconds;

// Values are whole nanoseconds. In the power of two [2^e, 2^(e+1)) a
// bucket is 2^(e - kSubBits) wide, so it is at most 1/128 of the values
// it holds (0.78 %). The raw index counts such buckets from 0 upwards for
// values of 2^kSubBits and more; the stored indices start at kLowest's.
constexpr uint32_t kSubBits =
    static_cast<uint32_t>(std::countr_zero(LatencyHistogram::kSubBuckets));
static_assert(std::has_single_bit(LatencyHistogram::kSubBuckets));
static_assert(LatencyHistogram::kLowest.count() >= (int64_t{1} << kSubBits));

constexpr uint32_t rawIndex(uint64_t value) {
    const uint32_t shift = static_cast<uint32_t>(std::bit_width(value)) - 1 - kSubBits;
    return shift * LatencyHistogram::kSubBuckets + static_cast<uint32_t>(value >> shift);
}

constexpr uint32_t kFirstRaw = rawIndex(static_cast<uint64_t>(LatencyHistogram::kLowest.count()));
constexpr uint32_t kBucketCount =
    rawIndex(static_cast<uint64_t>(LatencyHistogram::kHighest.count())) - kFirstRaw + 1;

constexpr uint32_t indexOf(int64_t value) {
    return rawIndex(static_cast<uint64_t>(value)) - kFirstRaw;
}

// The largest value the bucket holds.
constexpr int64_t upperEdge(uint32_t index) {
    const uint32_t raw = index + kFirstRaw;
    const uint32_t shift = raw / LatencyHistogram::kSubBuckets - 1;
    const uint64_t top = raw % LatencyHistogram::kSubBuckets + LatencyHistogram::kSubBuckets;
    return static_cast<int64_t>(((top + 1) << shift) - 1);
}

static_assert(upperEdge(indexOf(LatencyHistogram::kLowest.count())) >=
              LatencyHistogram::kLowest.count());
static_assert(upperEdge(kBucketCount - 1) >= LatencyHistogram::kHighest.count());

}  // namespace

LatencyHistogram::LatencyHistogram() : counts_(kBucketCount, 0) {}

uint32_t LatencyHistogram::bucketCount() { return kBucketCount; }

void LatencyHistogram::record(nanoseconds latency) {
    const int64_t value = std::clamp(latency.count(), kLowest.count(), kHighest.count());
    ++counts_[indexOf(value)];
    if (count_ == 0) {
        min_ = max_ = value;
    } else {
        min_ = std::min(min_, value);
        max_ = std::max(max_, value);
    }
    ++count_;
}

void LatencyHistogram::merge(const LatencyHistogram& other) {
    if (other.count_ == 0) return;
    for (size_t i = 0; i < counts_.size(); ++i) counts_[i] += other.counts_[i];
    min_ = count_ == 0 ? other.min_ : std::min(min_, other.min_);
    max_ = count_ == 0 ? other.max_ : std::max(max_, other.max_);
    count_ += other.count_;
}

void LatencyHistogram::clear() {
    std::fill(counts_.begin(), counts_.end(), 0);
    count_ = 0;
    min_ = max_ = 0;
}

nanoseconds LatencyHistogram::min() const { return nanoseconds(min_); }

nanoseconds LatencyHistogram::max() const { return nanoseconds(max_); }

nanoseconds LatencyHistogram::percentile(double share) const {
    if (count_ == 0) return nanoseconds(0);
    if (!(share > 0)) return min();
    if (share >= 1) return max();
    // The rank asked for, 1..count: the smallest bucket edge with at least
    // that many calls at or below it. The slack keeps a product such as
    // 0.99 * 100 = 99.00000000000001 at rank 99.
    const double exact = share * static_cast<double>(count_);
    const auto rank =
        std::clamp<uint64_t>(static_cast<uint64_t>(std::ceil(exact - exact * 1e-12)), 1, count_);
    uint64_t seen = 0;
    for (uint32_t index = indexOf(min_); index < kBucketCount; ++index) {
        seen += counts_[index];
        if (seen >= rank) return nanoseconds(std::clamp(upperEdge(index), min_, max_));
    }
    return max();
}

std::vector<std::pair<uint32_t, uint64_t>> LatencyHistogram::buckets() const {
    std::vector<std::pair<uint32_t, uint64_t>> filled;
    for (uint32_t index = 0; index < kBucketCount; ++index) {
        if (counts_[index] != 0) filled.emplace_back(index, counts_[index]);
    }
    return filled;
}

LatencyHistogram LatencyHistogram::fromBuckets(
    const std::vector<std::pair<uint32_t, uint64_t>>& buckets, nanoseconds min, nanoseconds max) {
    LatencyHistogram histogram;
    for (const auto& [index, count] : buckets) {
        if (index >= kBucketCount) {
            throw std::invalid_argument("latency bucket " + std::to_string(index) +
                                        " is out of range (0.." + std::to_string(kBucketCount - 1) +
                                        ")");
        }
        histogram.counts_[index] += count;
        histogram.count_ += count;
    }
    if (histogram.count_ != 0) {
        histogram.min_ = min.count();
        histogram.max_ = max.count();
    }
    return histogram;
}

}  // namespace quorvel::naming::load
