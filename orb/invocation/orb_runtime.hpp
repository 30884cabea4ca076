// What every call of one ORB shares: its settings, its connections, its
// TLS context and the clock its deadlines fall on.
// The ORB owns it; requests hold it, so they never reach back up to the
// ORB for any of them.
#pragma once

#include "orb/base/orb_clock.hpp"
#include "orb/invocation/orb_settings.hpp"
#include "orb/transport/orb_connection_pool.hpp"
#include "orb/transport/tls_context.hpp"
#include "orb/transport/tls_settings.hpp"

#include <memory>
#include <mutex>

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
    // The context of TLS connections made with settings: made on first
    // use (raising TlsFileError for a bad file), then shared by every call
    // until the settings change. Any thread.
    std::shared_ptr<const TlsContext> tlsContext(const TlsSettings& settings) {
        std::lock_guard lock(tlsMutex_);
        if (!tlsContext_ || tlsContext_->settings() != settings) {
            tlsContext_ = TlsContext::create(settings);
        }
        return tlsContext_;
    }

private:
    OrbSettingsStore settings_;
    std::shared_ptr<ConnectionPool> connections_;
    const std::shared_ptr<const OrbClock> clock_;
    std::mutex tlsMutex_;
    std::shared_ptr<const TlsContext> tlsContext_;
};

}  // namespace quorvel::orb
