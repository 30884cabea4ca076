#include "transport/orb_connection_pool.hpp"

#include "base/orb_system_exception.hpp"

#include <utility>

namespace {

// A pooled connection idle for longer is looked at before it takes a
// request: its peer may have closed it meanwhile (a restart, an idle
// timeout, a half close), and a request sent into a closed connection may
// still be read and carried out by a peer that only half closed. One that
// answered this recently is taken to be alive, so back-to-back requests
// cost no extra system call.
constexpr std::chrono::milliseconds kIdleBeforeAliveCheck{10};

}  // namespace

ConnectionLease::ConnectionLease(std::shared_ptr<ConnectionPool> pool, ConnectionPool::Slot& slot,
                                 std::shared_ptr<Connection> connection)
    : pool_(std::move(pool)), slot_(&slot), connection_(std::move(connection)) {}

ConnectionLease& ConnectionLease::operator=(ConnectionLease&& other) noexcept {
    if (this != &other) {
        release();
        pool_ = std::move(other.pool_);
        slot_ = std::exchange(other.slot_, nullptr);
        connection_ = std::move(other.connection_);
    }
    return *this;
}

void ConnectionLease::release() {
    if (!connection_) return;
    const std::shared_ptr<ConnectionPool> pool = std::move(pool_);
    const std::shared_ptr<Connection> connection = std::move(connection_);
    pool_.reset();
    connection_.reset();
    pool->giveBack(*std::exchange(slot_, nullptr), connection);
}

std::shared_ptr<ConnectionPool> ConnectionPool::create() {
    return std::shared_ptr<ConnectionPool>(new ConnectionPool());
}

ConnectionLease ConnectionPool::lease(const IiopEndpoint& endpoint, CharCodeSet codeSet,
                                      size_t most, Clock::time_point deadline,
                                      std::chrono::milliseconds budget, bool fresh) {
    const Key key{endpoint.host, endpoint.port, codeSet};
    std::unique_lock lock(mutex_);
    Slot& slot = slots_[key];
    for (;;) {
        while (fresh && !slot.idle.empty() && slot.leased + slot.idle.size() >= most) {
            slot.idle.front()->close();  // the oldest makes room for a new one
            slot.idle.erase(slot.idle.begin());
        }
        while (!fresh && !slot.idle.empty()) {
            std::shared_ptr<Connection> pooled = std::move(slot.idle.back());
            slot.idle.pop_back();
            if (pooled->isOpen() && (Clock::now() - pooled->lastReceived() < kIdleBeforeAliveCheck ||
                                     !pooled->peerClosed())) {
                ++slot.leased;
                return ConnectionLease(shared_from_this(), slot, std::move(pooled));
            }
            pooled->close();  // its peer has gone: its place is free
        }
        if (slot.leased + slot.idle.size() < most) break;
        const bool timedOut =
            deadline == Clock::time_point::max()
                ? (slot.freed.wait(lock), false)
                : slot.freed.wait_until(lock, deadline) == std::cv_status::timeout;
        if (timedOut && (fresh || slot.idle.empty()) && slot.leased + slot.idle.size() >= most) {
            throwDeadlinePassed("all " + std::to_string(most) + " connections to " + endpoint.host +
                                    ":" + std::to_string(endpoint.port) + " were in use",
                                budget, CompletionStatus::No);
        }
    }
    ++slot.leased;
    lock.unlock();

    auto connection = std::make_shared<Connection>(endpoint);
    try {
        connection->connect(deadline, budget);
    } catch (...) {
        lock.lock();
        --slot.leased;
        slot.freed.notify_one();
        throw;
    }
    return ConnectionLease(shared_from_this(), slot, std::move(connection));
}

void ConnectionPool::giveBack(Slot& slot, const std::shared_ptr<Connection>& connection) {
    std::lock_guard lock(mutex_);
    --slot.leased;
    if (connection->isOpen()) slot.idle.push_back(connection);
    slot.freed.notify_one();
}
