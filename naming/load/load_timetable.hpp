// When a run's calls are made and which of them count: the run's times
// from its start, and the open loop's timetable, call k due at
// start + k / rate, its tickets taken by the workers one at a time.
#pragma once

#include "naming/load/load_run.hpp"

#include <chrono>
#include <cstdint>
#include <optional>

namespace quorvel::naming::load {

struct LoadTimes {
    std::chrono::nanoseconds start{0};
    std::chrono::nanoseconds measuredStart{0};  // after the warm-up
    // measuredStart + the duration; none when a number of calls ends the run.
    std::optional<std::chrono::nanoseconds> end;
};

LoadTimes loadTimes(const LoadPlan& plan, std::chrono::nanoseconds start);

class OpenLoopTimetable {
public:
    OpenLoopTimetable(double rate, const LoadTimes& times);

    std::chrono::nanoseconds dueOf(uint64_t ticket) const;
    // The first ticket due at or after t.
    uint64_t firstDueAtOrAfter(std::chrono::nanoseconds t) const;
    // The first ticket of the measured part.
    uint64_t firstMeasured() const { return firstMeasured_; }

private:
    std::chrono::nanoseconds start_;
    double interval_;  // nanoseconds between two calls
    uint64_t firstMeasured_;
};

}  // namespace quorvel::naming::load
