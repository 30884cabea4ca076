// A clock of virtual time for the ORB's deadline tests: it stands still
// until the test moves it, so what a deadline decides (passed or not, the
// time left, which of two is earlier) is the same on every run. Read from
// any number of threads at once.
#pragma once

#include "orb/base/orb_clock.hpp"

#include <atomic>
#include <chrono>

namespace quorvel::test {

class VirtualOrbClock final : public orb::OrbClock {
public:
    // Where the clock starts.
    static constexpr time_point kEpoch = time_point(std::chrono::seconds(1000));

    time_point now() const override { return kEpoch + duration(sinceEpoch_.load()); }

    void advance(duration by) { sinceEpoch_ += by.count(); }

private:
    std::atomic<duration::rep> sinceEpoch_{0};
};

}  // namespace quorvel::test
