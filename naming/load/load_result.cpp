#include "naming/load/load_run.hpp"

#include <algorithm>

namespace quorvel::naming::load {

void LoadResult::merge(const LoadResult& other) {
    calls += other.calls;
    errors += other.errors;
    for (const auto& [kind, count] : other.errorsByKind) errorsByKind[kind] += count;
    latency.merge(other.latency);
    elapsed = std::max(elapsed, other.elapsed);
    lateCalls += other.lateCalls;
    mostLate = std::max(mostLate, other.mostLate);
    totalLate += other.totalLate;
    unsentCalls += other.unsentCalls;
    if (series.size() < other.series.size()) series.resize(other.series.size());
    for (size_t i = 0; i < other.series.size(); ++i) {
        series[i].calls += other.series[i].calls;
        series[i].errors += other.series[i].errors;
    }
    stopped = stopped || other.stopped;
}

}  // namespace quorvel::naming::load
