// A load run: threads calling one operation closed loop (each as fast as
// its replies come) or open loop at a rate in all, for a duration or a
// number of calls, after a warm-up that is not counted. Open loop times
// every call from when it was due, not from when it went out, so that a
// server that stalls shows in the latencies (no coordinated omission);
// calls that went out late are counted. Knows nothing of naming: the
// call and the naming of its errors come from the caller.
#pragma once

#include "naming/load/latency_histogram.hpp"
#include "naming/load/load_clock.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::naming::load {

struct LoadPlan {
    static constexpr std::chrono::seconds kDefaultDuration{10};

    size_t threads = 1;
    // Exactly one of the two ends a run; with neither, kDefaultDuration.
    std::optional<std::chrono::nanoseconds> duration;
    std::optional<uint64_t> calls;  // measured calls, warm-up not counted
    double rate = 0;                // calls per second in all; 0: closed loop
    std::chrono::nanoseconds warmup{std::chrono::seconds(1)};
};

// One call of thread (0..threads-1); n counts that thread's calls from 0,
// warm-up included. Raises on failure. Called on every thread at once.
using LoadCall = std::function<void(size_t thread, uint64_t n)>;
// Called in a catch block on the failing thread: the kind of the error
// being handled ("TRANSIENT minor 0x4F4D0002", "NotFound").
using ErrorKind = std::function<std::string()>;

// One second of the measured run.
struct LoadSecond {
    uint64_t calls = 0;  // ended in that second, errors included
    uint64_t errors = 0;
    std::chrono::nanoseconds p50{0};  // of that second's calls that succeeded
    std::chrono::nanoseconds p99{0};
};

// Once a second while measuring: the run so far.
struct LoadProgress {
    std::chrono::nanoseconds elapsed{0};
    double callsPerSecond = 0;        // in the last second
    std::chrono::nanoseconds p99{0};  // of the whole run so far
    uint64_t errors = 0;              // so far
};
using ProgressSink = std::function<void(const LoadProgress&)>;

struct LoadResult {
    uint64_t calls = 0;  // measured, errors included
    uint64_t errors = 0;
    std::map<std::string, uint64_t> errorsByKind;
    LatencyHistogram latency;             // of the measured calls that succeeded
    std::chrono::nanoseconds elapsed{0};  // of the measured part
    std::vector<LoadSecond> series;
    // Open loop: calls that went out more than kLateAfter after they were
    // due, the most and the sum of their lateness.
    uint64_t lateCalls = 0;
    std::chrono::nanoseconds mostLate{0};
    std::chrono::nanoseconds totalLate{0};
    // Open loop: calls due in the measured part that never went out,
    // because the end came while they were late (the backlog of a server
    // that could not keep the rate).
    uint64_t unsentCalls = 0;
    bool stopped = false;  // ended early because stop() said so

    double callsPerSecond() const;
    // Adds other, a run made at the same time (another worker's, another
    // machine's): counts and lateness summed, histograms merged, the longer
    // elapsed and the most late kept, the series added second by second
    // (calls and errors only: percentiles of a second cannot be merged),
    // stopped when either was.
    void merge(const LoadResult& other);
};

class LoadEngine {
public:
    static constexpr std::chrono::nanoseconds kLateAfter{std::chrono::milliseconds(1)};
    // The kind an error counts under when errorKind raises itself.
    static constexpr const char* kUnknownErrorKind = "unknown error";

    // Raises std::invalid_argument for a plan without threads, with both
    // ends, a negative duration or warm-up, or a rate that is negative or
    // not finite.
    LoadEngine(LoadPlan plan, LoadCall call, ErrorKind errorKind, LoadClock& clock);

    // Asked between calls by every thread (at once); true ends the run
    // early (a signal); the calls under way finish.
    void setStop(std::function<bool()> stop);
    void setProgress(ProgressSink progress);

    // Runs the warm-up and the measured part on plan.threads threads and
    // returns when every thread has ended.
    LoadResult run();

private:
    LoadPlan plan_;
    LoadCall call_;
    ErrorKind errorKind_;
    LoadClock& clock_;
    std::function<bool()> stop_;
    ProgressSink progress_;
};

}  // namespace quorvel::naming::load
