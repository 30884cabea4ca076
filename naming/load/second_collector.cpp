#include "naming/load/second_collector.hpp"

#include <utility>

namespace quorvel::naming::load {

void SecondCollector::takeFrom(const std::vector<std::unique_ptr<WorkerTally>>& tallies) {
    for (const auto& tally : tallies) {
        tally->takeInterval(taken_);
        second_.latency.merge(taken_.latency);
        second_.calls += taken_.calls;
        second_.errors += taken_.errors;
        taken_.clear();
    }
}

const LoadSecond& SecondCollector::closeSecond() {
    series_.push_back(LoadSecond{second_.calls, second_.errors, second_.latency.percentile(0.5),
                                 second_.latency.percentile(0.99)});
    run_.merge(second_.latency);
    calls_ += second_.calls;
    errors_ += second_.errors;
    second_.clear();
    return series_.back();
}

void SecondCollector::moveInto(LoadResult& result) {
    result.calls = calls_;
    result.errors = errors_;
    result.latency = std::move(run_);
    result.series = std::move(series_);
}

}  // namespace quorvel::naming::load
