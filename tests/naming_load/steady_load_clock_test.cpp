// The steady clock of real runs: a sleep returns at or after its time,
// at once for a time that has passed.
#include "naming/load/load_clock.hpp"

#include <gtest/gtest.h>

using namespace quorvel::naming::load;

namespace {

using namespace std::chrono_literals;

TEST(SteadyLoadClock, SleepsUntilTheTimeAsked) {
    LoadClock& clock = steadyLoadClock();
    for (std::chrono::nanoseconds ahead : {-1ms, 0ms, 1ms, 2ms}) {
        const std::chrono::nanoseconds until = clock.now() + ahead;
        clock.sleepUntil(until);
        EXPECT_GE(clock.now(), until) << ahead.count();
    }
}

}  // namespace
