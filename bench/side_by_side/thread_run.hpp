// Calls from many threads at once through one client: what the thread rows
// of the benchmark measure inside a probe process.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace quorvel::bench {

struct ThreadRunResult {
    int64_t calls = 0;           // calls that ended with the thread's own object
    uint64_t wallNs = 0;         // from the start of all threads to the end of the last call
    uint64_t longestCallNs = 0;  // the longest single call, failed ones included
    int64_t errors = 0;          // calls that failed or gave another object
    std::string firstError;
};

// threads threads each make warmCalls calls, then wait until all have; all
// then start together and call until sliceMs have passed. call(thread)
// makes one call and is true when it gave that thread's own object. A
// thread stops at its first failure (an exception, or false), counted as an
// error with the first one's text kept.
ThreadRunResult runThreads(int threads, int warmCalls, int sliceMs,
                           const std::function<bool(int thread)>& call);

}  // namespace quorvel::bench
