// How the benchmark and its probe programs talk: one probe process per
// measurement, arguments in, one line of numbers out.
//
//   PROBE resolve URL ID COUNT      start the ORB, narrow URL, resolve ID
//                                   COUNT times, exit (a cold start: 1)
//   PROBE list URL HOW_MANY COUNT MiB   COUNT list calls (for profiles)
//   PROBE memory URL HOW_MANY MiB   one list call
//   sbs_raw_probe resolve HOST PORT REQUEST_FILE COUNT
//   sbs_raw_probe memory HOST PORT REQUEST_FILE
//
// PROBE is sbs_quorvel_probe or sbs_omniorb_probe. memory prints
// "RSS_BEFORE_KIB HWM_KIB COUNT": the resident set once the ORB has started
// and reached the context, the peak after the list call, and the bindings
// listed (the raw probe: the reply's octets).
#pragma once

#include "process_measures.hpp"

#include <cstdio>

inline int printMemoryLine(long rssBefore, long bindings) {
    const long hwm = procStatusKiB("VmHWM").value_or(0);
    std::printf("%ld %ld %ld\n", rssBefore, hwm, bindings);
    return 0;
}
