#include "orb/transport/orb_connection_pool.hpp"

#include "orb/base/orb_system_exception.hpp"

#include <algorithm>
#include <utility>

namespace quorvel::orb {

namespace {

// A pooled connection idle for longer is looked at before it takes a
// request: its peer may have closed it meanwhile (a restart, an idle
// timeout, a half close), and a request sent into a closed connection may
// still be read and carried out by a peer that only half closed. One that
// answered this recently is taken to be alive, so back-to-back requests
// cost no extra system call.
constexpr std::chrono::milliseconds kIdleBeforeAliveCheck{10};
// The longest the sweeping thread sleeps before it reads the pool's clock
// again: a clock that is not the steady one (a test's) moves on its own.
constexpr std::chrono::seconds kLongestSweepSleep{1};

}  // namespace

ConnectionLease::ConnectionLease(std::shared_ptr<ConnectionPool> pool, ConnectionPool::Slot& slot,
                                 std::shared_ptr<Connection> connection)
    : pool_(std::move(pool)), slot_(&slot), connection_(std::move(connection)) {}

ConnectionLease& ConnectionLease::operator=(ConnectionLease&& other) noexcept {
    if (this != &other) {
        release();
        pool_ = std::move(other.pool_);
        slot_ = std::exchange(other.slot_, nullptr);
        streamingHolder_ = std::exchange(other.streamingHolder_, std::nullopt);
        connection_ = std::move(other.connection_);
    }
    return *this;
}

void ConnectionLease::holdWhileStreaming() {
    if (!connection_ || streamingHolder_) return;
    streamingHolder_ = std::this_thread::get_id();
    pool_->noteStreaming(*slot_, *streamingHolder_);
}

void ConnectionLease::release() {
    if (!connection_) return;
    const std::shared_ptr<ConnectionPool> pool = std::move(pool_);
    const std::shared_ptr<Connection> connection = std::move(connection_);
    pool_.reset();
    connection_.reset();
    pool->giveBack(*std::exchange(slot_, nullptr), connection,
                   std::exchange(streamingHolder_, std::nullopt));
}

std::shared_ptr<ConnectionPool> ConnectionPool::create(std::shared_ptr<const OrbClock> clock,
                                                       std::chrono::seconds idleTime) {
    return std::shared_ptr<ConnectionPool>(new ConnectionPool(std::move(clock), idleTime));
}

ConnectionPool::ConnectionPool(std::shared_ptr<const OrbClock> clock, std::chrono::seconds idleTime)
    : clock_(std::move(clock)), idleTime_(idleTime) {}

void ConnectionPool::startSweeper() {
    std::call_once(sweeperStarted_, [this] { sweeper_ = std::thread([this] { sweep(); }); });
}

void ConnectionPool::closeExpired(Slot& slot) {
    if (idleTime_ == std::chrono::seconds::zero()) return;
    const OrbClock::time_point now = clock_->now();
    while (!slot.idle.empty() && dueOf(slot.idle.front()) <= now) {
        slot.idle.front().connection->close();
        slot.idle.erase(slot.idle.begin());
    }
}

ConnectionPool::~ConnectionPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    sweepChanged_.notify_all();
    if (sweeper_.joinable()) sweeper_.join();
}

void ConnectionPool::setIdleTime(std::chrono::seconds idleTime) {
    {
        std::lock_guard lock(mutex_);
        idleTime_ = idleTime;
    }
    sweepChanged_.notify_all();
}

std::optional<OrbClock::time_point> ConnectionPool::takeExpired(
    std::vector<std::shared_ptr<Connection>>& out) {
    if (idleTime_ == std::chrono::seconds::zero()) return std::nullopt;
    const OrbClock::time_point now = clock_->now();
    std::optional<OrbClock::time_point> next;
    for (auto& [key, slot] : slots_) {
        std::erase_if(slot.idle, [&](IdleConnection& idle) {
            const OrbClock::time_point due = dueOf(idle);
            if (due > now) {
                next = next ? std::min(*next, due) : due;
                return false;
            }
            out.push_back(std::move(idle.connection));
            return true;
        });
    }
    return next;
}

void ConnectionPool::sweep() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        std::vector<std::shared_ptr<Connection>> expired;
        const std::optional<OrbClock::time_point> next = takeExpired(expired);
        if (!expired.empty()) {
            lock.unlock();
            expired.clear();  // closes them, outside the lock
            lock.lock();
            continue;
        }
        if (!next) {
            // Until a connection goes idle, or the end.
            sweeperWaitsForIdle_ = true;
            sweepChanged_.wait(lock);
            sweeperWaitsForIdle_ = false;
        } else {
            const auto left =
                std::min<OrbClock::duration>(*next - clock_->now(), kLongestSweepSleep);
            sweepChanged_.wait_for(lock, left);
        }
    }
}

ConnectionLease ConnectionPool::lease(const IiopEndpoint& endpoint, CharCodeSet codeSet,
                                      size_t most, const Deadline& deadline, bool fresh,
                                      const std::shared_ptr<const TlsContext>& tls) {
    const Key key{endpoint.host, endpoint.port, codeSet, tls.get()};
    std::unique_lock lock(mutex_);
    Slot& slot = slots_[key];
    closeExpired(slot);
    std::shared_ptr<Connection> taken = fresh ? nullptr : takeIdle(slot);
    // A thread whose own streaming replies hold connections here may go
    // past the bound by as many: only it can let them go, so waiting for
    // one would wait for itself.
    const auto self = std::this_thread::get_id();
    most += static_cast<size_t>(std::count(slot.streaming.begin(), slot.streaming.end(), self));
    if (fresh) {
        while (!slot.idle.empty() && slot.leased + slot.idle.size() >= most) {
            slot.idle.front().connection->close();  // the oldest makes room for a new one
            slot.idle.erase(slot.idle.begin());
        }
    }
    if (!taken && slot.leased + slot.idle.size() >= most) {
        // The bound is reached: wait in line for a connection that comes
        // free, which is handed over directly, or for the place of one
        // that closed.
        // Shared with the releaser, which wakes it after letting the lock go.
        const auto shared = std::make_shared<Waiter>();
        Waiter& waiter = *shared;
        slot.waiters.push_back(shared);
        const auto handed = [&] { return waiter.handed; };
        if (!deadline.bounded()) {
            waiter.ready.wait(lock, handed);
        } else {
            // The time left is measured on the deadline's clock.
            while (!handed()) {
                if (deadline.expired()) {
                    std::erase(slot.waiters, shared);
                    deadline.raisePassed("all " + std::to_string(most) + " connections to " +
                                             endpointTextOf(endpoint) + " were in use",
                                         CompletionStatus::No);
                }
                waiter.ready.wait_for(lock, deadline.remaining());
            }
        }
        taken = std::move(waiter.connection);  // none: a place to connect anew
        if (taken && fresh) {
            taken->close();
            taken.reset();
        }
    } else if (!taken) {
        ++slot.leased;
    }
    if (taken) return ConnectionLease(shared_from_this(), slot, std::move(taken));
    // A second connection to the endpoint: calls overlap, so the idle ones
    // are swept by a thread of the pool's; one connection alone is swept
    // on use, and a program that calls from one thread gets no thread.
    const bool several = slot.leased + slot.idle.size() > 1;
    lock.unlock();

    std::shared_ptr<Connection> connection;
    try {
        try {
            if (several) startSweeper();
            connection = std::make_shared<Connection>(endpoint, tls);
            connection->connect(deadline);
        } catch (const OrbError&) {
            throw;
        } catch (const std::exception& error) {
            // No descriptor or memory for a socket: this address cannot be
            // reached now, as when connecting fails.
            throwSystemException(SystemExceptionKind::TRANSIENT, OrbMinor::kConnectFailed,
                                 CompletionStatus::No,
                                 "could not open a connection to " + endpointTextOf(endpoint) +
                                     ": " + error.what());
        }
    } catch (...) {
        lock.lock();
        const std::shared_ptr<Waiter> next = release(slot, nullptr);
        lock.unlock();
        if (next) next->ready.notify_one();
        throw;
    }
    return ConnectionLease(shared_from_this(), slot, std::move(connection));
}

void ConnectionPool::noteStreaming(Slot& slot, std::thread::id holder) {
    std::lock_guard lock(mutex_);
    slot.streaming.push_back(holder);
}

std::shared_ptr<Connection> ConnectionPool::takeIdle(Slot& slot) {
    while (!slot.idle.empty()) {
        std::shared_ptr<Connection> pooled = std::move(slot.idle.back().connection);
        slot.idle.pop_back();
        if (pooled->isOpen() && (Clock::now() - pooled->lastReceived() < kIdleBeforeAliveCheck ||
                                 !pooled->peerClosed())) {
            ++slot.leased;
            return pooled;
        }
        pooled->close();  // its peer has gone: its place is free
    }
    return nullptr;
}

std::shared_ptr<ConnectionPool::Waiter> ConnectionPool::release(
    Slot& slot, std::shared_ptr<Connection> connection) {
    if (connection && !connection->isOpen()) connection.reset();
    if (slot.waiters.empty()) {
        --slot.leased;
        if (connection) {
            slot.idle.push_back({std::move(connection), clock_->now()});
            // Woken only when it waits with nothing idle: a call's own
            // release costs it no system call.
            if (sweeperWaitsForIdle_) {
                sweeperWaitsForIdle_ = false;
                sweepChanged_.notify_one();
            }
        }
        return nullptr;
    }
    // The first in line gets the connection, or its place, and keeps the
    // count: callers are served in the order they came.
    std::shared_ptr<Waiter> first = std::move(slot.waiters.front());
    slot.waiters.erase(slot.waiters.begin());
    first->connection = std::move(connection);
    first->handed = true;
    return first;
}

void ConnectionPool::giveBack(Slot& slot, const std::shared_ptr<Connection>& connection,
                              std::optional<std::thread::id> streamingHolder) {
    std::shared_ptr<Waiter> next;
    {
        std::lock_guard lock(mutex_);
        if (streamingHolder) {
            const auto held =
                std::find(slot.streaming.begin(), slot.streaming.end(), *streamingHolder);
            if (held != slot.streaming.end()) slot.streaming.erase(held);
        }
        next = release(slot, connection);
    }
    if (next) next->ready.notify_one();  // after the lock, so that it wakes into a free lock
}

}  // namespace quorvel::orb
