// What a run of checks is told: which checks, their sizes, the callers of
// the race checks, how the server is restarted, and the bounds derived
// from them. The bounds of each race check: naming/check/race_limits.hpp.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::naming::check {

// Bindings of the scale check unless told otherwise, and the most.
inline constexpr int32_t kDefaultCheckScale = 1000;
inline constexpr int32_t kMaxCheckScale = 1'000'000;
// Callers of the race checks on the one ORB unless told otherwise, and
// the least and the most.
inline constexpr int32_t kDefaultRaceThreads = 16;
inline constexpr int32_t kMinRaceThreads = 2;
inline constexpr int32_t kMaxRaceThreads = 64;
// persist.restart waits at most this many call deadlines (--timeout) for
// the restart command to end and the root to answer again, both together.
inline constexpr int32_t kRestartWaitFactor = 3;

struct CheckSettings {
    std::vector<std::string> only;  // ids; empty: every check
    int32_t scale = kDefaultCheckScale;
    bool keep = false;  // leave the scratch context in place
    int32_t threads = kDefaultRaceThreads;
    // Run by /bin/sh -c to restart the server; empty: persist.restart SKIPs.
    std::string restartCommand;
    // The deadline of one call (--timeout), which the restart's wait is
    // measured in.
    std::chrono::milliseconds callDeadline{20000};

    std::chrono::milliseconds restartWait() const { return callDeadline * kRestartWaitFactor; }
};

}  // namespace quorvel::naming::check
