// One run of a LoadEngine: the worker threads, the collector on the
// thread that called run(), and what they share (the start gate, the
// open loop's ticket counter, the stop and the first failure).
#pragma once

#include "naming/load/load_run.hpp"
#include "naming/load/load_timetable.hpp"
#include "naming/load/worker_tally.hpp"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::naming::load {

class SecondCollector;

class LoadRunner {
public:
    LoadRunner(const LoadPlan& plan, const LoadCall& call, const ErrorKind& errorKind,
               LoadClock& clock, const std::function<bool()>& stop, const ProgressSink& progress);

    LoadResult run();

private:
    // A call to make: when it was due (closed loop: when it began), when it
    // goes out, and whether it is measured or warms up.
    struct Turn {
        std::chrono::nanoseconds due;
        std::chrono::nanoseconds sent;
        bool measured;
    };

    void openGate(bool withTimes);
    void workerMain(size_t thread);
    void work(size_t thread);
    std::optional<Turn> nextOpenLoopTurn();
    std::optional<Turn> nextClosedLoopTurn();
    void makeCall(size_t thread, uint64_t n, const Turn& turn, WorkerTally& tally);
    std::string currentErrorKind() const;

    bool stopAsked();
    // A worker's wait; false when the run stops first.
    bool waitUntil(std::chrono::nanoseconds t);
    // The collector's wait; false when every worker has ended first.
    bool collectorWaitsUntil(std::chrono::nanoseconds t);
    LoadResult result(SecondCollector& collector) const;

    const LoadPlan& plan_;
    const LoadCall& call_;
    const ErrorKind& errorKind_;
    LoadClock& clock_;
    const std::function<bool()>& stop_;
    const ProgressSink& progress_;

    std::vector<std::unique_ptr<WorkerTally>> tallies_;

    // Set before the gate opens; only read afterwards.
    std::mutex gateMutex_;
    std::condition_variable gateOpened_;
    bool gateOpen_ = false;
    LoadTimes times_;
    std::optional<OpenLoopTimetable> timetable_;  // open loop only

    std::atomic<uint64_t> nextTicket_{0};  // open loop: the next call of the timetable
    std::atomic<uint64_t> measuredTickets_{
        0};  // closed loop: measured calls begun, with a number of calls
    std::atomic<bool> stopped_{false};
    std::atomic<int64_t> stoppedAt_;  // when stop() first said so
    std::atomic<bool> abort_{false};  // a thread failed, or run() is leaving by an exception
    std::atomic<size_t> workersLeft_;

    std::mutex failureMutex_;
    std::exception_ptr failure_;
};

}  // namespace quorvel::naming::load
