#include "naming/load/load_clock.hpp"

#include <sys/prctl.h>

#include <thread>

namespace quorvel::naming::load {

namespace {

class SteadyLoadClock final : public LoadClock {
public:
    std::chrono::nanoseconds now() override {
        return std::chrono::steady_clock::now().time_since_epoch();
    }
    void sleepUntil(std::chrono::nanoseconds t) override {
        // Linux lets a sleep run up to 50 µs late by default (timer slack),
        // as much as a call on loopback; a paced run asks for 1 ns, once
        // per thread.
        thread_local const bool precise = ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
        static_cast<void>(precise);
        std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(t)));
    }
};

}  // namespace

LoadClock& steadyLoadClock() {
    static SteadyLoadClock clock;
    return clock;
}

}  // namespace quorvel::naming::load
