// The clock a load run paces and times by: the steady clock in a real
// run, a clock of the test's own where the engine is tested without a
// server. Times are nanoseconds from the clock's own epoch.
#pragma once

#include <chrono>

namespace quorvel::naming::load {

class LoadClock {
public:
    virtual ~LoadClock() = default;
    virtual std::chrono::nanoseconds now() = 0;
    // Returns at or after t (at once when t has passed).
    virtual void sleepUntil(std::chrono::nanoseconds t) = 0;
};

// std::chrono::steady_clock.
LoadClock& steadyLoadClock();

}  // namespace quorvel::naming::load
