// What every call of one ORB reads: its settings, with one home that the
// ORB writes and requests read without reaching back up to the ORB.
#pragma once

#include "orb/cdr/orb_stream.hpp"
#include "orb/giop/giop_message.hpp"
#include "orb/transport/orb_connection_pool.hpp"
#include "orb/transport/tls_settings.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace quorvel::orb {

// Connections that one ORB keeps open to one endpoint (per char code set)
// at most; callers beyond them wait for one to come free.
inline constexpr size_t kDefaultConnectionsPerEndpoint = 16;
inline constexpr size_t kMostConnectionsPerEndpoint = 89;

struct OrbSettings {
    std::string orbId;
    std::string defaultHost = "localhost";  // corbaloc addresses without host
    uint16_t defaultPort = 2809;            // corbaloc addresses without port
    uint8_t maxGiopMinor = 2;               // highest GIOP 1.x spoken
    // Char code set for references that offer none (GIOP 1.1 and later).
    CharCodeSet fallbackCharCodeSet = CharCodeSet::Latin1;
    bool hexDump = false;                       // hex dumps of messages in the log
    std::chrono::milliseconds deadline{60000};  // of every call; 0 = none
    // The most one reply may cost, fragments counted with their headers.
    size_t maxMessageSize = giop::kDefaultMaxMessageSize;
    size_t connectionsPerEndpoint = kDefaultConnectionsPerEndpoint;
    // How long a connection stays open unused; 0 = until the ORB ends.
    std::chrono::seconds idleTime = ConnectionPool::kDefaultIdleTime;
    // Trust anchors, client certificate and key of TLS connections.
    TlsSettings tls;
};

// The settings as one immutable snapshot: a call takes the snapshot once
// and reads it without a lock, a change makes a new one.
class OrbSettingsStore {
public:
    explicit OrbSettingsStore(OrbSettings settings)
        : current_(std::make_shared<const OrbSettings>(std::move(settings))) {}

    std::shared_ptr<const OrbSettings> snapshot() const {
        std::lock_guard lock(mutex_);
        return current_;
    }
    // Applies change to a copy of the settings and makes it current.
    template <typename Change>
    void update(Change&& change) {
        std::lock_guard lock(mutex_);
        OrbSettings next = *current_;
        change(next);
        current_ = std::make_shared<const OrbSettings>(std::move(next));
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const OrbSettings> current_;
};

}  // namespace quorvel::orb
