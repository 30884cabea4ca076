#include "naming/load/load_runner.hpp"

#include "naming/load/second_collector.hpp"

#include <algorithm>
#include <limits>
#include <thread>
#include <utility>

namespace quorvel::naming::load {

namespace {

using std::chrono::nanoseconds;

constexpr nanoseconds kSecond = std::chrono::seconds(1);
// How often a sleeping worker asks stop(), and the collector looks whether
// the workers have ended, when their own wake-up is further away.
constexpr nanoseconds kLookEvery = std::chrono::milliseconds(100);

}  // namespace

LoadRunner::LoadRunner(const LoadPlan& plan, const LoadCall& call, const ErrorKind& errorKind,
                       LoadClock& clock, const std::function<bool()>& stop,
                       const ProgressSink& progress)
    : plan_(plan),
      call_(call),
      errorKind_(errorKind),
      clock_(clock),
      stop_(stop),
      progress_(progress),
      stoppedAt_(std::numeric_limits<int64_t>::max()),
      workersLeft_(plan.threads) {
    tallies_.reserve(plan_.threads);
    for (size_t i = 0; i < plan_.threads; ++i) tallies_.push_back(std::make_unique<WorkerTally>());
}

LoadResult LoadRunner::run() {
    std::vector<std::thread> threads;
    threads.reserve(plan_.threads);
    // Leaving by an exception (a thread that would not start, a progress
    // sink that raised), the workers are told to end and are joined.
    struct Joiner {
        LoadRunner& runner;
        std::vector<std::thread>& threads;
        ~Joiner() {
            runner.abort_.store(true);
            runner.openGate(false);
            for (auto& thread : threads) {
                if (thread.joinable()) thread.join();
            }
        }
    } joiner{*this, threads};
    for (size_t i = 0; i < plan_.threads; ++i) threads.emplace_back([this, i] { workerMain(i); });
    // The run starts once every thread is there, so that starting them
    // does not make the first calls late.
    openGate(true);

    SecondCollector collector;
    for (int64_t second = 1;; ++second) {
        const nanoseconds boundary = times_.measuredStart + second * kSecond;
        // The last second is taken once the calls under way have ended.
        if (times_.end && boundary >= *times_.end) break;
        if (!collectorWaitsUntil(boundary)) break;
        collector.takeFrom(tallies_);
        const LoadSecond& closed = collector.closeSecond();
        if (progress_) {
            progress_(LoadProgress{boundary - times_.measuredStart,
                                   static_cast<double>(closed.calls),
                                   collector.latency().percentile(0.99), collector.errors()});
        }
    }
    for (auto& thread : threads) thread.join();
    if (failure_) std::rethrow_exception(failure_);

    collector.takeFrom(tallies_);
    if (collector.secondHoldsCalls()) collector.closeSecond();
    return result(collector);
}

void LoadRunner::openGate(bool withTimes) {
    {
        std::lock_guard lock(gateMutex_);
        if (gateOpen_) return;
        if (withTimes) {
            times_ = loadTimes(plan_, clock_.now());
            if (plan_.rate > 0) timetable_.emplace(plan_.rate, times_);
        }
        gateOpen_ = true;
    }
    gateOpened_.notify_all();
}

void LoadRunner::workerMain(size_t thread) {
    {
        std::unique_lock lock(gateMutex_);
        gateOpened_.wait(lock, [this] { return gateOpen_; });
    }
    try {
        if (!abort_.load()) work(thread);
    } catch (...) {
        // The run ends, and run() raises it again once every thread has ended.
        std::lock_guard lock(failureMutex_);
        if (!failure_) failure_ = std::current_exception();
        abort_.store(true);
    }
    workersLeft_.fetch_sub(1, std::memory_order_release);
}

void LoadRunner::work(size_t thread) {
    WorkerTally& tally = *tallies_[thread];
    for (uint64_t n = 0;; ++n) {
        const std::optional<Turn> turn = timetable_ ? nextOpenLoopTurn() : nextClosedLoopTurn();
        if (!turn) return;
        makeCall(thread, n, *turn, tally);
    }
}

std::optional<LoadRunner::Turn> LoadRunner::nextOpenLoopTurn() {
    const uint64_t ticket = nextTicket_.fetch_add(1, std::memory_order_relaxed);
    const uint64_t firstMeasured = timetable_->firstMeasured();
    if (plan_.calls && ticket >= firstMeasured && ticket - firstMeasured >= *plan_.calls)
        return std::nullopt;
    const nanoseconds due = timetable_->dueOf(ticket);
    if (times_.end && due >= *times_.end) return std::nullopt;
    if (!waitUntil(due)) return std::nullopt;
    const nanoseconds sent = clock_.now();
    // Past the end only calls on time go out: the backlog of a server that
    // could not keep the rate is left unsent, and the run ends at its end.
    if (times_.end && sent >= *times_.end && sent - due > LoadEngine::kLateAfter)
        return std::nullopt;
    return Turn{due, sent, ticket >= firstMeasured};
}

std::optional<LoadRunner::Turn> LoadRunner::nextClosedLoopTurn() {
    if (stopAsked()) return std::nullopt;
    const nanoseconds begin = clock_.now();
    if (times_.end && begin >= *times_.end) return std::nullopt;
    const bool measured = begin >= times_.measuredStart;
    if (measured && plan_.calls &&
        measuredTickets_.fetch_add(1, std::memory_order_relaxed) >= *plan_.calls) {
        return std::nullopt;
    }
    return Turn{begin, begin, measured};
}

void LoadRunner::makeCall(size_t thread, uint64_t n, const Turn& turn, WorkerTally& tally) {
    bool failed = false;
    std::string kind;
    try {
        call_(thread, n);
    } catch (...) {
        // A warm-up call's error counts nowhere, like the call itself.
        failed = true;
        if (turn.measured) kind = currentErrorKind();
    }
    const nanoseconds ended = clock_.now();
    if (!turn.measured) return;
    if (failed) {
        tally.recordError(std::move(kind), ended, turn.sent - turn.due);
    } else {
        tally.recordSuccess(ended - turn.due, ended, turn.sent - turn.due);
    }
}

// Called in the catch block of the failed call.
std::string LoadRunner::currentErrorKind() const {
    try {
        return errorKind_();
    } catch (...) {
        // The error itself still counts, under a kind of its own.
        return LoadEngine::kUnknownErrorKind;
    }
}

bool LoadRunner::stopAsked() {
    if (abort_.load(std::memory_order_relaxed) || stopped_.load(std::memory_order_relaxed))
        return true;
    if (!stop_ || !stop_()) return false;
    const int64_t now = clock_.now().count();
    int64_t earliest = stoppedAt_.load();
    while (now < earliest && !stoppedAt_.compare_exchange_weak(earliest, now)) {
    }
    stopped_.store(true);
    return true;
}

bool LoadRunner::waitUntil(nanoseconds t) {
    for (;;) {
        if (stopAsked()) return false;
        const nanoseconds now = clock_.now();
        if (now >= t) return true;
        clock_.sleepUntil(std::min(t, now + kLookEvery));
    }
}

bool LoadRunner::collectorWaitsUntil(nanoseconds t) {
    for (;;) {
        if (workersLeft_.load(std::memory_order_acquire) == 0) return false;
        const nanoseconds now = clock_.now();
        if (now >= t) return true;
        clock_.sleepUntil(std::min(t, now + kLookEvery));
    }
}

LoadResult LoadRunner::result(SecondCollector& collector) const {
    LoadResult result;
    collector.moveInto(result);
    std::optional<nanoseconds> lastEnd;
    for (const auto& tally : tallies_) {
        WorkerTotals totals = tally->totals();
        LoadResult worker;
        worker.errorsByKind = std::move(totals.errorsByKind);
        worker.lateCalls = totals.lateCalls;
        worker.mostLate = totals.mostLate;
        worker.totalLate = totals.totalLate;
        result.merge(worker);
        if (totals.lastEnd) lastEnd = std::max(lastEnd.value_or(*totals.lastEnd), *totals.lastEnd);
    }

    const nanoseconds measuredStart = times_.measuredStart;
    result.stopped = stopped_.load();
    if (result.stopped) {
        const nanoseconds upTo = times_.end ? *times_.end : nanoseconds::max();
        result.elapsed =
            std::clamp(nanoseconds(stoppedAt_.load()), measuredStart, upTo) - measuredStart;
    } else if (times_.end) {
        result.elapsed = *times_.end - measuredStart;
    } else if (lastEnd) {
        result.elapsed = std::max(*lastEnd - measuredStart, nanoseconds(0));
    }

    if (timetable_) {
        uint64_t scheduled = timetable_->firstDueAtOrAfter(measuredStart + result.elapsed) -
                             timetable_->firstMeasured();
        if (plan_.calls) scheduled = std::min(scheduled, *plan_.calls);
        result.unsentCalls = scheduled > result.calls ? scheduled - result.calls : 0;
    }
    return result;
}

}  // namespace quorvel::naming::load
