#include "naming/harness/run_end.hpp"

#include "naming/harness/run_interrupt.hpp"

namespace quorvel::naming::harness {

namespace {

// "; removed the scratch context NAME", or kept, or could not remove (and
// why, with reason).
std::string scratchFate(const RunEnding& ending, bool removed, bool reason) {
    if (ending.scratchName.empty()) return {};
    return std::string("; ") +
           (ending.kept ? "kept"
            : removed   ? "removed"
                        : "could not remove") +
           " the scratch context " + ending.scratchName +
           (removed || ending.kept || !reason ? "" : ": " + ending.cleanupFailure);
}

}  // namespace

void endRun(const RunEnding& ending, int failedExitCode, int& exitCode, std::string& failure,
            nlohmann::json& data) {
    const bool removed = ending.cleanupFailure.empty();
    if (!removed) {
        exitCode = failedExitCode;
        failure = "the scratch context " + ending.scratchName +
                  " could not be removed: " + ending.cleanupFailure;
        data["cleanup_failure"] = ending.cleanupFailure;
    }
    if (!ending.stopped.empty()) {
        exitCode = failedExitCode;
        failure = ending.stopped + scratchFate(ending, removed, true);
        data["stopped"] = ending.stopped;
    }
    if (ending.signal != 0) {
        if (removed) exitCode = 128 + ending.signal;
        failure = "interrupted by " + signalName(ending.signal) + ending.progress +
                  scratchFate(ending, removed, false);
        data["interrupted"] = signalName(ending.signal);
    }
    data["exit_code"] = exitCode;
}

}  // namespace quorvel::naming::harness
