// A clock of virtual time for the engine's tests. The workers move it:
// their sleeps jump it to the time slept until, and a fake call adds its
// service time. The thread that made the clock (the test's own, which
// runs the engine and so its collector) only waits for the workers to get
// there, and they wait for it in turn: time moves once the collector
// first waits, and a worker that reaches the time the collector waits for
// is held until the collector has done what it woke for and waits for a
// later time again. So with one worker thread a run, its seconds
// included, is the same every time. Both sides give up waiting after a
// few milliseconds of real time: the collector when the workers have
// ended, a worker when the collector has (the engine looks at the time
// again after every sleep).
#pragma once

#include "naming/load/load_clock.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace quorvel::test {

class VirtualLoadClock final : public naming::load::LoadClock {
public:
    static constexpr std::chrono::nanoseconds kEpoch = std::chrono::seconds(1000);

    std::chrono::nanoseconds now() override {
        std::lock_guard lock(mutex_);
        return now_;
    }

    void sleepUntil(std::chrono::nanoseconds t) override {
        if (std::this_thread::get_id() == collector_) {
            collectorWaits(t);
        } else {
            move([t](std::chrono::nanoseconds) { return t; });
        }
    }

    void advance(std::chrono::nanoseconds by) {
        move([by](std::chrono::nanoseconds now) { return now + by; });
    }

    // Since the clock's epoch.
    std::chrono::nanoseconds sinceEpoch() { return now() - kEpoch; }

private:
    static constexpr std::chrono::milliseconds kCollectorGivesUp{20};
    static constexpr std::chrono::milliseconds kWorkerGivesUp{50};

    template <typename Next>
    void move(Next next) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, kWorkerGivesUp, [this] { return target_.has_value(); });
        now_ = std::max(now_, next(now_));
        if (target_ && now_ >= *target_ && !targetReached_) {
            targetReached_ = true;
            changed_.notify_all();
            changed_.wait_for(lock, kWorkerGivesUp, [this] { return *target_ > now_; });
        }
    }

    void collectorWaits(std::chrono::nanoseconds t) {
        std::unique_lock lock(mutex_);
        target_ = t;
        targetReached_ = now_ >= t;
        changed_.notify_all();
        changed_.wait_for(lock, kCollectorGivesUp, [this, t] { return now_ >= t; });
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::chrono::nanoseconds now_ = kEpoch;
    std::optional<std::chrono::nanoseconds> target_;  // what the collector waits for
    bool targetReached_ = false;
    const std::thread::id collector_ = std::this_thread::get_id();
};

}  // namespace quorvel::test
