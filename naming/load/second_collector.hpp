// The collector's side of a run: what every worker recorded taken into
// the second being counted, and that second closed into the series and
// the whole run's histogram. Lives on the thread that called run().
#pragma once

#include "naming/load/load_run.hpp"
#include "naming/load/worker_tally.hpp"

#include <memory>
#include <vector>

namespace quorvel::naming::load {

class SecondCollector {
public:
    // Adds every worker's interval to the current second.
    void takeFrom(const std::vector<std::unique_ptr<WorkerTally>>& tallies);
    bool secondHoldsCalls() const { return second_.calls != 0; }
    // Ends the current second: it joins the series, its latencies the run's.
    const LoadSecond& closeSecond();

    // The closed seconds so far.
    const LatencyHistogram& latency() const { return run_; }
    uint64_t errors() const { return errors_; }

    // Calls, errors, latencies and series into the result.
    void moveInto(LoadResult& result);

private:
    IntervalTally taken_;  // one worker's interval, on its way into second_
    IntervalTally second_;
    LatencyHistogram run_;
    uint64_t calls_ = 0;
    uint64_t errors_ = 0;
    std::vector<LoadSecond> series_;
};

}  // namespace quorvel::naming::load
