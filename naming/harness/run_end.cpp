#include "naming/harness/run_end.hpp"

#include "naming/harness/run_interrupt.hpp"

namespace quorvel::naming::harness {

void endRun(const RunEnding& ending, int failedExitCode, int& exitCode, std::string& failure,
            nlohmann::json& data) {
    const bool removed = ending.cleanupFailure.empty();
    if (!removed) {
        exitCode = failedExitCode;
        failure = "the scratch context " + ending.scratchName +
                  " could not be removed: " + ending.cleanupFailure;
        data["cleanup_failure"] = ending.cleanupFailure;
    }
    if (ending.signal != 0) {
        if (removed) exitCode = 128 + ending.signal;
        failure = "interrupted by " + signalName(ending.signal) + ending.progress;
        if (!ending.scratchName.empty()) {
            failure += std::string("; ") +
                       (ending.kept ? "kept"
                        : removed   ? "removed"
                                    : "could not remove") +
                       " the scratch context " + ending.scratchName;
        }
        data["interrupted"] = signalName(ending.signal);
    }
    data["exit_code"] = exitCode;
}

}  // namespace quorvel::naming::harness
