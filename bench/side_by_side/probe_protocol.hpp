// How the benchmark and its probe programs talk: one probe process per
// measurement, arguments in, one line of numbers out.
//
//   PROBE resolve URL ID COUNT      start the ORB, narrow URL, resolve ID
//                                   COUNT times, exit (a cold start: 1)
//   PROBE list URL HOW_MANY COUNT MiB   COUNT list calls (for profiles)
//   PROBE memory URL HOW_MANY MiB   one list call
//   PROBE threads URL PREFIX THREADS SLICE_MS [CONNECTIONS]
//                                   THREADS threads share the ORB and the
//                                   narrowed context; thread t resolves
//                                   PREFIX<t> for SLICE_MS (sbs_quorvel_probe:
//                                   CONNECTIONS per endpoint at most)
//   PROBE first URL ID              start the ORB, then time reaching URL
//                                   (narrowed) and one resolve of ID: the
//                                   connect, a TLS handshake for ssliop
//   sbs_raw_probe resolve HOST PORT REQUEST_FILE COUNT
//   sbs_raw_probe memory HOST PORT REQUEST_FILE
//
// PROBE is sbs_quorvel_probe or sbs_omniorb_probe. memory prints
// "RSS_BEFORE_KIB HWM_KIB COUNT": the resident set once the ORB has started
// and reached the context, the peak after the list call, and the bindings
// listed (the raw probe: the reply's octets). threads prints
// "CALLS WALL_NS LONGEST_CALL_NS ERRORS" and a line with the first error
// (empty when none); failed calls leave the exit status 0, so that the
// benchmark reads what failed. first prints "NS", the time of the first
// call, or exits 1 naming the error.
#pragma once

#include "bench/side_by_side/process_measures.hpp"
#include "bench/side_by_side/thread_run.hpp"

#include <chrono>
#include <cstdio>
#include <string>

namespace quorvel::bench {

// Calls each thread makes before all start together: connections open and
// the allocator primed.
inline constexpr int kWarmCallsPerThread = 20;

inline int printMemoryLine(long rssBefore, long bindings) {
    const long hwm = procStatusKiB("VmHWM").value_or(0);
    std::printf("%ld %ld %ld\n", rssBefore, hwm, bindings);
    return 0;
}

// Times first (reaching the context and one resolve); prints its
// nanoseconds, 0 when the resolve gave no object.
template <class F>
int printFirstCallLine(F first) {
    const auto start = std::chrono::steady_clock::now();
    const bool resolved = first();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    std::printf("%lld\n", resolved ? static_cast<long long>(ns) : 0LL);
    return resolved ? 0 : 1;
}

inline int printThreadLines(const ThreadRunResult& run) {
    std::string error = run.firstError;
    for (char& c : error) c = c == '\n' ? ' ' : c;
    std::printf("%lld %llu %llu %lld\n%s\n", static_cast<long long>(run.calls),
                static_cast<unsigned long long>(run.wallNs),
                static_cast<unsigned long long>(run.longestCallNs),
                static_cast<long long>(run.errors), error.c_str());
    return 0;
}

}  // namespace quorvel::bench
