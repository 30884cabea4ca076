// The connections of one ORB, kept open for reuse. A connection is leased
// to one call from its send to the end of its reply, so concurrent calls
// never read each other's replies; an endpoint gets more connections as
// callers need them, up to a bound, and a caller that finds the bound
// reached waits for one to come free under its own deadline. A connection
// left idle for the idle time is closed, and its place is free again: by
// the pool's one sweeping thread, started with the second connection to an
// endpoint, and by the next lease of its endpoint.
#pragma once

#include "orb/base/orb_clock.hpp"
#include "orb/cdr/orb_stream.hpp"
#include "orb/giop/orb_ior.hpp"
#include "orb/transport/orb_connection.hpp"
#include "orb/transport/tls_context.hpp"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace quorvel::orb {

class ConnectionLease;

// A connection given back, and since when it is idle.
struct IdleConnection {
    std::shared_ptr<Connection> connection;
    OrbClock::time_point since;
};

// One set of connections per endpoint, char code set and transport: a
// reference that offers another code set than the one open connections to
// its endpoint use gets connections of its own, whose first request
// negotiates its set; TLS connections are kept apart from plain ones to
// the same endpoint, and by their TLS context (the trust anchors, client
// certificate and key they were made with).
class ConnectionPool : public std::enable_shared_from_this<ConnectionPool> {
public:
    using Clock = std::chrono::steady_clock;

    // The connections to one endpoint for one code set.
    struct Slot;

    // clock: what idle times are measured on (the ORB's).
    static std::shared_ptr<ConnectionPool> create(
        std::shared_ptr<const OrbClock> clock = OrbClock::steady(),
        std::chrono::seconds idleTime = kDefaultIdleTime);
    ~ConnectionPool();
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    // How long a connection stays open unused; zero: until the pool ends.
    static constexpr std::chrono::seconds kDefaultIdleTime{60};
    void setIdleTime(std::chrono::seconds idleTime);

    // An idle open connection to endpoint for codeSet, the most recently
    // used first, or a new one while fewer than most are open; else waits
    // until one comes free or the deadline passes (TIMEOUT, completed NO).
    // An idle connection whose peer has closed it is replaced. With fresh
    // true the connection is a new one, idle ones closed to make room when
    // the bound is reached: for a request that a reused connection lost.
    // tls: the context of a TLS connection; none: plain IIOP. Connecting
    // raises what Connection::connect raises.
    ConnectionLease lease(const IiopEndpoint& endpoint, CharCodeSet codeSet, size_t most,
                          const Deadline& deadline, bool fresh = false,
                          const std::shared_ptr<const TlsContext>& tls = nullptr);

private:
    friend class ConnectionLease;
    // The context is the TLS identity: one per ORB and TlsSettings, kept
    // alive by the slot's connections (none for plain IIOP).
    using Key = std::tuple<std::string, uint16_t, CharCodeSet, const TlsContext*>;

    // A caller waiting for a connection of a slot at its bound.
    struct Waiter {
        std::condition_variable ready;
        bool handed = false;
        std::shared_ptr<Connection> connection;  // none: its place, to connect anew
    };

    ConnectionPool(std::shared_ptr<const OrbClock> clock, std::chrono::seconds idleTime);
    // The sweeping thread: closes idle connections as their idle time
    // passes, until the pool ends.
    void sweep();
    // Starts the sweeping thread, once; raises what starting a thread raises.
    void startSweeper();
    // When an idle connection is to be closed. Under the lock.
    OrbClock::time_point dueOf(const IdleConnection& idle) const { return idle.since + idleTime_; }
    // Closes the idle connections of slot past the idle time. Under the lock.
    void closeExpired(Slot& slot);
    // Takes the connections idle past the idle time out of their slots,
    // for closing after the lock; gives when the next one is due (none:
    // no idle connection). Under the lock.
    std::optional<OrbClock::time_point> takeExpired(std::vector<std::shared_ptr<Connection>>& out);
    // An idle connection that is still alive, leased; none when there is
    // none. Under the lock.
    std::shared_ptr<Connection> takeIdle(Slot& slot);
    // A connection of slot, or its place (none), has come free: to the
    // first waiter, else to the idle ones. Under the lock.
    [[nodiscard]] std::shared_ptr<Waiter> release(Slot& slot,
                                                  std::shared_ptr<Connection> connection);
    // A lease of connection from slot has ended; streamingHolder, when
    // the lease was held by a streaming reply of that thread.
    void giveBack(Slot& slot, const std::shared_ptr<Connection>& connection,
                  std::optional<std::thread::id> streamingHolder);
    void noteStreaming(Slot& slot, std::thread::id holder);

    std::mutex mutex_;
    std::map<Key, Slot> slots_;  // never erased: leases point into it
    const std::shared_ptr<const OrbClock> clock_;
    std::chrono::seconds idleTime_;  // under the lock
    std::condition_variable sweepChanged_;
    bool stopping_ = false;
    bool sweeperWaitsForIdle_ = false;  // with no due time: a new idle one wakes it
    std::once_flag sweeperStarted_;
    std::thread sweeper_;
};

struct ConnectionPool::Slot {
    std::vector<IdleConnection> idle;              // the most recently used last
    size_t leased = 0;                             // connections in use or connecting
    std::vector<std::shared_ptr<Waiter>> waiters;  // in the order they came
    // The threads whose streaming replies hold connections, once each.
    std::vector<std::thread::id> streaming;
};

// One connection in use by one call. Ending the lease gives an open
// connection back for reuse; a closed one is forgotten, and its place is
// free for a new one.
class ConnectionLease {
public:
    ConnectionLease() = default;
    ConnectionLease(std::shared_ptr<ConnectionPool> pool, ConnectionPool::Slot& slot,
                    std::shared_ptr<Connection> connection);
    ConnectionLease(ConnectionLease&& other) noexcept = default;
    ConnectionLease& operator=(ConnectionLease&& other) noexcept;
    ~ConnectionLease() { release(); }

    Connection& operator*() const { return *connection_; }
    Connection* operator->() const { return connection_.get(); }
    explicit operator bool() const { return connection_ != nullptr; }

    // The lease is now held by a reply still arriving, which only the
    // calling thread reads on: that thread's later calls to the endpoint
    // may go past the bound by one for it.
    void holdWhileStreaming();
    // Ends the lease now; nothing when it has ended.
    void release();

private:
    std::shared_ptr<ConnectionPool> pool_;
    ConnectionPool::Slot* slot_ = nullptr;
    std::optional<std::thread::id> streamingHolder_;
    std::shared_ptr<Connection> connection_;
};

}  // namespace quorvel::orb
