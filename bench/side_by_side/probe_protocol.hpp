// How the benchmark and its probe programs talk: one probe process per
// measurement, arguments in, one line of numbers out.
//
//   PROBE cold URL ID            start the ORB, narrow URL, resolve ID, exit
//   PROBE memory URL HOW_MANY MiB  (Quorvel and omniORB probes)
//   sbs_raw_probe memory HOST PORT REQUEST_FILE
//
// memory prints "RSS_BEFORE_KIB HWM_KIB BINDINGS": the resident set once
// the ORB has started and reached the context, and the peak after the one
// list call.
#pragma once

#include "process_measures.hpp"

#include <cstdio>

inline int printMemoryLine(long rssBefore, long bindings) {
    const long hwm = procStatusKiB("VmHWM").value_or(0);
    std::printf("%ld %ld %ld\n", rssBefore, hwm, bindings);
    return 0;
}
