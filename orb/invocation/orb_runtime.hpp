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

#include <future>
#include <memory>
#include <mutex>
#include <utility>

namespace quorvel::orb {

class OrbRuntime {
public:
    // clock: the steady clock unless a test gives its own.
    explicit OrbRuntime(OrbSettings settings,
                        std::shared_ptr<const OrbClock> clock = OrbClock::steady())
        : settings_(settings),
          connections_(ConnectionPool::create(clock, settings.idleTime)),
          clock_(std::move(clock)) {
        prepareTlsContext(settings.tls);
    }

    OrbSettingsStore& settings() { return settings_; }
    ConnectionPool& connections() { return *connections_; }
    const std::shared_ptr<const OrbClock>& clock() const { return clock_; }
    // The context of TLS connections made with settings: made as the ORB
    // started when its settings configure TLS, else on first use (raising
    // TlsFileError for a bad file either way, here), then shared by every
    // call until the settings change. Any thread.
    std::shared_ptr<const TlsContext> tlsContext(const TlsSettings& settings) {
        std::lock_guard lock(tlsMutex_);
        if (!tlsContext_ && prepared_.valid() && preparedFor_ == settings) {
            // What the ORB's start made, or the error it met, raised here.
            tlsContext_ = std::exchange(prepared_, {}).get();
        }
        if (!tlsContext_ || tlsContext_->settings() != settings) {
            tlsContext_ = TlsContext::create(settings);
        }
        return tlsContext_;
    }

    // A context made already from the settings it carries (a program
    // that loaded its files to check them), used in place of making one.
    void useTlsContext(std::shared_ptr<const TlsContext> context) {
        std::lock_guard lock(tlsMutex_);
        tlsContext_ = std::move(context);
        prepared_ = {};
    }

private:
    // With TLS configured (trust anchors, a certificate, or no
    // verification), the context is made as the ORB starts, so that the
    // first TLS call does not pay for OpenSSL's set-up and the files'
    // loading; a failure waits for that call, which raises it. Without, no
    // ORB pays for a context it may never use.
    void prepareTlsContext(const TlsSettings& settings) {
        if (!settings.configured()) return;
        std::packaged_task<std::shared_ptr<const TlsContext>()> make(
            [settings] { return TlsContext::create(settings); });
        prepared_ = make.get_future();
        preparedFor_ = settings;
        make();
    }

    OrbSettingsStore settings_;
    std::shared_ptr<ConnectionPool> connections_;
    const std::shared_ptr<const OrbClock> clock_;
    std::mutex tlsMutex_;
    std::shared_ptr<const TlsContext> tlsContext_;
    std::future<std::shared_ptr<const TlsContext>> prepared_;
    TlsSettings preparedFor_;
};

}  // namespace quorvel::orb
