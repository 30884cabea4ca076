// The outcome of a run of checks: one result per check that ran, and what
// became of the scratch context.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel::naming::check {

enum class Verdict { Pass, Fail, Info, Skip };

// "PASS", "FAIL", "INFO", "SKIP".
const char* verdictText(Verdict verdict);

// What a check function returns. For FAIL, INFO and SKIP the detail says,
// in one line, what was sent, what came back and what was expected (for
// SKIP: why the check could not run).
struct CheckOutcome {
    Verdict verdict = Verdict::Pass;
    std::string detail;
};

CheckOutcome passed();
// A PASS that says what it tried: the rounds a race check ran.
CheckOutcome passed(const std::string& detail);
CheckOutcome failed(const std::string& sent, const std::string& got, const std::string& expected);
CheckOutcome informed(const std::string& sent, const std::string& got, const std::string& expected);
CheckOutcome skipped(const std::string& reason);

// Raised by a check that cannot go on and leaves the server in a state
// the run must not go on in (a restart command that failed, a server that
// did not come back): the check FAILs with the reason, no further check
// runs, the scratch context is still removed, and the run ends with exit
// code 3.
class CheckAborted : public std::runtime_error {
public:
    explicit CheckAborted(const std::string& reason) : std::runtime_error(reason) {}
};

struct CheckResult {
    std::string id;
    std::string title;
    Verdict verdict = Verdict::Pass;
    std::string detail;
    double ms = 0;
};

struct CheckReport {
    std::vector<CheckResult> results;
    std::string scratchName;  // the scratch context's name in the root
    // Not empty: the scratch context could not be made; nothing ran.
    std::string scratchFailure;
    // Not empty: the scratch context (or part of it) could not be removed.
    std::string cleanupFailure;
    // Not empty: a check stopped the run (CheckAborted), with its id and why.
    std::string stopped;
    bool kept = false;      // left in place, as asked
    int interruptedBy = 0;  // the signal that stopped the run; 0: none

    size_t count(Verdict verdict) const;
};

}  // namespace quorvel::naming::check
