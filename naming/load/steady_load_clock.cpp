#include "load_clock.hpp"

#include <thread>

namespace {

class SteadyLoadClock final : public LoadClock {
public:
    std::chrono::nanoseconds now() override {
        return std::chrono::steady_clock::now().time_since_epoch();
    }
    void sleepUntil(std::chrono::nanoseconds t) override {
        std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(t)));
    }
};

}  // namespace

LoadClock& steadyLoadClock() {
    static SteadyLoadClock clock;
    return clock;
}
