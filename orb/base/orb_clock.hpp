// The clock that an ORB's call deadlines are measured on. Every ORB runs
// on the steady clock unless it is given another (a test's virtual one):
// deadlines fall on it, and the waits on a socket or for a connection last
// the time left that it shows. Read from any number of threads at once.
#pragma once

#include <chrono>
#include <memory>

namespace quorvel::orb {

class OrbClock {
public:
    using time_point = std::chrono::steady_clock::time_point;
    using duration = std::chrono::steady_clock::duration;

    virtual ~OrbClock() = default;
    virtual time_point now() const = 0;

    // std::chrono::steady_clock, the same instance for every ORB.
    static const std::shared_ptr<const OrbClock>& steady();
};

}  // namespace quorvel::orb
