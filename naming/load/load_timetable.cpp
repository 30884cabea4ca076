#include "naming/load/load_timetable.hpp"

#include <algorithm>
#include <cmath>

namespace quorvel::naming::load {

namespace {

// Offsets from the start are kept below this (about 127 years), so that
// a rate near zero cannot overflow a time.
constexpr double kFarthestOffset = 4.0e18;

}  // namespace

LoadTimes loadTimes(const LoadPlan& plan, std::chrono::nanoseconds start) {
    LoadTimes times{start, start + plan.warmup, std::nullopt};
    if (!plan.calls)
        times.end = times.measuredStart + plan.duration.value_or(LoadPlan::kDefaultDuration);
    return times;
}

OpenLoopTimetable::OpenLoopTimetable(double rate, const LoadTimes& times)
    : start_(times.start),
      interval_(1e9 / rate),
      firstMeasured_(firstDueAtOrAfter(times.measuredStart)) {}

std::chrono::nanoseconds OpenLoopTimetable::dueOf(uint64_t ticket) const {
    const double offset = std::min(static_cast<double>(ticket) * interval_, kFarthestOffset);
    return start_ + std::chrono::nanoseconds(std::llround(offset));
}

uint64_t OpenLoopTimetable::firstDueAtOrAfter(std::chrono::nanoseconds t) const {
    if (t <= start_) return 0;
    // The estimate from the interval, then set right against dueOf's rounding.
    const double estimate = std::ceil(static_cast<double>((t - start_).count()) / interval_);
    auto ticket = static_cast<uint64_t>(std::min(estimate, kFarthestOffset));
    while (ticket > 0 && dueOf(ticket - 1) >= t) --ticket;
    while (dueOf(ticket) < t && dueOf(ticket) < dueOf(ticket + 1)) ++ticket;
    return ticket;
}

}  // namespace quorvel::naming::load
