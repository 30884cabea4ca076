// What one worker's measured calls came to, kept by the worker under a
// mutex of its own that only the collector asks for, once a second: the
// interval the collector takes away, and the totals read at the end.
// Aligned apart, so that no two workers write to one cache line.
#pragma once

#include "naming/load/latency_histogram.hpp"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace quorvel::naming::load {

struct IntervalTally {
    LatencyHistogram latency;  // of the calls that succeeded
    uint64_t calls = 0;        // errors included
    uint64_t errors = 0;

    void clear();
};

struct WorkerTotals {
    std::map<std::string, uint64_t> errorsByKind;
    uint64_t lateCalls = 0;
    std::chrono::nanoseconds mostLate{0};
    std::chrono::nanoseconds totalLate{0};
    std::optional<std::chrono::nanoseconds> lastEnd;  // of the last measured call
};

class alignas(64) WorkerTally {
public:
    // A measured call that ended at `ended`, having gone out `lateness`
    // after it was due.
    void recordSuccess(std::chrono::nanoseconds latency, std::chrono::nanoseconds ended,
                       std::chrono::nanoseconds lateness);
    void recordError(std::string kind, std::chrono::nanoseconds ended,
                     std::chrono::nanoseconds lateness);

    // Swaps what was recorded since the last take with `into`, which the
    // caller has cleared: no copy and no allocation under the lock.
    void takeInterval(IntervalTally& into);
    WorkerTotals totals() const;

private:
    void noteEnded(std::chrono::nanoseconds ended, std::chrono::nanoseconds lateness);

    mutable std::mutex mutex_;
    IntervalTally interval_;
    WorkerTotals totals_;
};

}  // namespace quorvel::naming::load
