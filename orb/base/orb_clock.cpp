#include "orb/base/orb_clock.hpp"

namespace quorvel::orb {

namespace {

class SteadyOrbClock final : public OrbClock {
public:
    time_point now() const override { return std::chrono::steady_clock::now(); }
};

}  // namespace

const std::shared_ptr<const OrbClock>& OrbClock::steady() {
    // Owned by nothing and never destroyed, so that it outlives every
    // deadline: copies of it, one in every deadline, count no references
    // that the threads of concurrent calls would contend for.
    static const OrbClock* const instance = new SteadyOrbClock();
    static const std::shared_ptr<const OrbClock> clock(std::shared_ptr<void>(), instance);
    return clock;
}

}  // namespace quorvel::orb
