// The end of a check or load run's report: a scratch context that could
// not be removed, and a signal that stopped the run, as the exit code,
// the failure line and the JSON fields say them.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace quorvel::naming::harness {

struct RunEnding {
    std::string scratchName;     // "" when the run made none
    std::string cleanupFailure;  // "" when it went, or there was none
    bool kept = false;           // left bound on purpose
    int signal = 0;              // the signal that stopped the run; 0: none
    std::string progress;        // behind the signal's name: " after 12 checks", or ""
    // Not empty: why the run stopped before its end (a server that did not
    // come back after a restart, say).
    std::string stopped;
};

// A clean-up failure: exit code failedExitCode, the failure line, and
// "cleanup_failure". A run stopped before its end: failedExitCode, the
// reason and what became of the scratch context, and "stopped". A signal: "interrupted by
// SIGINT..." and what became of the scratch context; as a shell reports a program ended by the
// signal (128 + signal), unless the scratch context stayed behind, which
// is then the failure to report. Last, data's "exit_code".
void endRun(const RunEnding& ending, int failedExitCode, int& exitCode, std::string& failure,
            nlohmann::json& data);

}  // namespace quorvel::naming::harness
