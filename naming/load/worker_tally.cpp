#include "naming/load/worker_tally.hpp"

#include "naming/load/load_run.hpp"

#include <algorithm>
#include <utility>

namespace quorvel::naming::load {

void IntervalTally::clear() {
    latency.clear();
    calls = 0;
    errors = 0;
}

void WorkerTally::recordSuccess(std::chrono::nanoseconds latency, std::chrono::nanoseconds ended,
                                std::chrono::nanoseconds lateness) {
    std::lock_guard lock(mutex_);
    interval_.latency.record(latency);
    ++interval_.calls;
    noteEnded(ended, lateness);
}

void WorkerTally::recordError(std::string kind, std::chrono::nanoseconds ended,
                              std::chrono::nanoseconds lateness) {
    std::lock_guard lock(mutex_);
    ++interval_.calls;
    ++interval_.errors;
    ++totals_.errorsByKind[std::move(kind)];
    noteEnded(ended, lateness);
}

void WorkerTally::noteEnded(std::chrono::nanoseconds ended, std::chrono::nanoseconds lateness) {
    totals_.lastEnd = std::max(totals_.lastEnd.value_or(ended), ended);
    if (lateness > LoadEngine::kLateAfter) {
        ++totals_.lateCalls;
        totals_.mostLate = std::max(totals_.mostLate, lateness);
        totals_.totalLate += lateness;
    }
}

void WorkerTally::takeInterval(IntervalTally& into) {
    std::lock_guard lock(mutex_);
    std::swap(interval_, into);
}

WorkerTotals WorkerTally::totals() const {
    std::lock_guard lock(mutex_);
    return totals_;
}

}  // namespace quorvel::naming::load
