#include "bench/side_by_side/thread_run.hpp"

#include "bench/side_by_side/process_measures.hpp"

#include <algorithm>
#include <exception>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvel::bench {

namespace {

struct PerThread {
    int64_t calls = 0;
    uint64_t longestNs = 0;
    uint64_t endNs = 0;
    bool failed = false;
};

}  // namespace

ThreadRunResult runThreads(int threads, int warmCalls, int sliceMs,
                           const std::function<bool(int thread)>& call) {
    std::vector<PerThread> perThread(static_cast<size_t>(threads));
    std::mutex errorMutex;
    std::string firstError;
    auto fail = [&](PerThread& mine, const std::string& what) {
        mine.failed = true;
        const std::lock_guard lock(errorMutex);
        if (firstError.empty()) firstError = what;
    };
    // One call, timed; false when it failed (and the thread is to stop).
    auto timedCall = [&](int thread, PerThread& mine, bool counted) {
        const uint64_t before = nowNs();
        try {
            if (!call(thread)) {
                fail(mine, "thread " + std::to_string(thread) + " got another thread's object");
            }
        } catch (const std::exception& e) {
            fail(mine, "thread " + std::to_string(thread) + ": " + e.what());
        } catch (...) {
            fail(mine, "thread " + std::to_string(thread) + ": an exception of no known type");
        }
        const uint64_t took = nowNs() - before;
        if (!counted) return !mine.failed;
        mine.longestNs = std::max(mine.longestNs, took);
        if (!mine.failed) ++mine.calls;
        return !mine.failed;
    };

    std::latch warmed(threads);
    std::latch go(1);
    uint64_t startNs = 0;
    uint64_t endNs = 0;  // written before go opens, read after
    std::vector<std::jthread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            PerThread& mine = perThread[static_cast<size_t>(t)];
            for (int i = 0; i < warmCalls && !mine.failed; ++i) timedCall(t, mine, false);
            warmed.count_down();
            go.wait();
            while (!mine.failed && nowNs() < endNs) timedCall(t, mine, true);
            mine.endNs = nowNs();
        });
    }
    warmed.wait();
    startNs = nowNs();
    endNs = startNs + static_cast<uint64_t>(sliceMs) * 1000000;
    go.count_down();
    workers.clear();  // joins

    ThreadRunResult result;
    result.firstError = firstError;
    uint64_t lastEnd = startNs;
    for (const PerThread& mine : perThread) {
        result.calls += mine.calls;
        result.errors += mine.failed ? 1 : 0;
        result.longestCallNs = std::max(result.longestCallNs, mine.longestNs);
        lastEnd = std::max(lastEnd, mine.endNs);
    }
    result.wallNs = lastEnd - startNs;
    return result;
}

}  // namespace quorvel::bench
