// What every call of one ORB shares: its settings and its connections.
// The ORB owns it; requests hold it, so they never reach back up to the
// ORB for either.
#pragma once

#include "orb/invocation/orb_settings.hpp"
#include "orb/transport/orb_connection_pool.hpp"

#include <memory>

namespace quorvel::orb {

class OrbRuntime {
public:
    explicit OrbRuntime(OrbSettings settings)
        : settings_(std::move(settings)), connections_(ConnectionPool::create()) {}

    OrbSettingsStore& settings() { return settings_; }
    ConnectionPool& connections() { return *connections_; }

private:
    OrbSettingsStore settings_;
    std::shared_ptr<ConnectionPool> connections_;
};

}  // namespace quorvel::orb
