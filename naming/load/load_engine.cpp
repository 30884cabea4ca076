#include "naming/load/load_run.hpp"

#include "naming/load/load_runner.hpp"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace quorvel::naming::load {

namespace {

LoadPlan validPlan(LoadPlan plan) {
    if (plan.threads == 0) throw std::invalid_argument("a load run needs at least one thread");
    if (plan.duration && plan.calls)
        throw std::invalid_argument("a load run ends by a duration or a number of calls, not both");
    if (plan.duration && plan.duration->count() < 0)
        throw std::invalid_argument("a load run's duration cannot be negative");
    if (plan.warmup.count() < 0)
        throw std::invalid_argument("a load run's warm-up cannot be negative");
    if (!std::isfinite(plan.rate) || plan.rate < 0) {
        throw std::invalid_argument(
            "a load run's rate must be a number of calls per second, or 0 for closed loop");
    }
    return plan;
}

}  // namespace

double LoadResult::callsPerSecond() const {
    if (elapsed.count() <= 0) return 0;
    return static_cast<double>(calls) / std::chrono::duration<double>(elapsed).count();
}

LoadEngine::LoadEngine(LoadPlan plan, LoadCall call, ErrorKind errorKind, LoadClock& clock)
    : plan_(validPlan(std::move(plan))),
      call_(std::move(call)),
      errorKind_(std::move(errorKind)),
      clock_(clock) {}

void LoadEngine::setStop(std::function<bool()> stop) { stop_ = std::move(stop); }

void LoadEngine::setProgress(ProgressSink progress) { progress_ = std::move(progress); }

LoadResult LoadEngine::run() {
    return LoadRunner(plan_, call_, errorKind_, clock_, stop_, progress_).run();
}

}  // namespace quorvel::naming::load
