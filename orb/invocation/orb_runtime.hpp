// What every call of one ORB shares: its settings, its connections and the
// clock its deadlines fall on.
// The ORB owns it; requests hold it, so they never reach back up to the
// ORB for any of them.
#pragma once

#include "orb/base/orb_clock.hpp"
#include "orb/invocation/orb_settings.hpp"
#include "orb/transport/orb_connection_pool.hpp"

#include <memory>

namespace quorvel::orb {

class OrbRuntime {
public:
    // clock: the steady clock unless a test gives its own.
    explicit OrbRuntime(OrbSettings settings,
                        std::shared_ptr<const OrbClock> clock = OrbClock::steady())
        : settings_(settings),
          connections_(ConnectionPool::create(clock, settings.idleTime)),
          clock_(std::move(clock)) {}

    OrbSettingsStore& settings() { return settings_; }
    ConnectionPool& connections() { return *connections_; }
    const std::shared_ptr<const OrbClock>& clock() const { return clock_; }

private:
    OrbSettingsStore settings_;
    std::shared_ptr<ConnectionPool> connections_;
    const std::shared_ptr<const OrbClock> clock_;
};

}  // namespace quorvel::orb
