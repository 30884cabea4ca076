#include "naming/check/check_runner.hpp"

#include "naming/check/check_scope.hpp"
#include "naming/check/check_table.hpp"
#include "naming/harness/call_outcomes.hpp"
#include "naming/harness/run_interrupt.hpp"
#include "naming/harness/scratch_context.hpp"
#include "naming/proxies/nm_context.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace quorvel::naming::check {

namespace {

// The clean-up reads each context up to the scale check's bindings and
// this many more: more than any other check binds in one context.
constexpr size_t kCleanupMargin = 1000;

std::vector<const Check*> selected(const CheckSettings& settings) {
    std::vector<const Check*> checks;
    for (const Check& check : checkTable()) {
        if (settings.only.empty() || std::find(settings.only.begin(), settings.only.end(),
                                               check.id) != settings.only.end()) {
            checks.push_back(&check);
        }
    }
    return checks;
}

// One check in a fresh context of its own, bound under its id. A check
// that stops the run (CheckAborted) FAILs with the step it was at, and
// stopped says why.
CheckOutcome runOne(const Check& check, harness::ScratchContext& scratch,
                    const CheckSettings& settings, std::string& stopped) {
    std::shared_ptr<c_NmContext> work;
    const harness::Components workPath = {{scratch.name(), ""}, {check.id, ""}};
    try {
        work = scratch.context()->bindNewContext(nameOf({check.id}));
        scratch.own(work);
    } catch (...) {
        return failed("bind_new_context " + formatStringName(workPath) +
                          " (the check's own context)",
                      harness::currentErrorText(), "a new context");
    }
    if (!work) {
        return failed("bind_new_context " + formatStringName(workPath), "no context",
                      "a new context");
    }
    CheckScope scope(work, workPath, scratch, settings,
                     "quorvel-check/" + scratch.name() + "/" + check.id);
    try {
        return check.run(scope);
    } catch (const harness::RunInterrupted&) {
        throw;
    } catch (const CheckAborted& aborted) {
        stopped = aborted.what();
        return failed(scope.sent(), aborted.what(), scope.expected());
    } catch (...) {
        return failed(scope.sent().empty() ? "the check's first call" : scope.sent(),
                      harness::currentErrorText(),
                      scope.expected().empty() ? "a normal reply" : scope.expected());
    }
}

}  // namespace

CheckReport runChecks(const std::shared_ptr<c_NmContext>& root, const CheckSettings& settings,
                      const CheckProgress& progress) {
    const harness::InterruptGuard guard;
    CheckReport report;
    report.scratchName = harness::scratchContextName("check");
    std::unique_ptr<harness::ScratchContext> scratch;
    try {
        scratch = std::make_unique<harness::ScratchContext>(
            root, report.scratchName, static_cast<size_t>(settings.scale) + kCleanupMargin);
    } catch (...) {
        report.scratchFailure = "the scratch context " + report.scratchName +
                                " could not be made: " + harness::currentErrorText();
        return report;
    }
    harness::InterruptGuard::noteLeftBehind(
        "quorvel-cli check: stopped at once; the scratch context " + report.scratchName +
        " is left under the root");
    const std::vector<const Check*> checks = selected(settings);
    for (size_t i = 0; i < checks.size() && harness::InterruptGuard::caught() == 0; ++i) {
        const Check& check = *checks[i];
        if (progress) progress(i + 1, checks.size(), check.id);
        const auto start = std::chrono::steady_clock::now();
        CheckOutcome outcome;
        std::string stopped;
        try {
            outcome = runOne(check, *scratch, settings, stopped);
        } catch (const harness::RunInterrupted&) {
            break;  // the check did not finish: no verdict
        }
        if (!stopped.empty()) report.stopped = std::string(check.id) + ": " + stopped;
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        report.results.push_back(
            {check.id, check.title, outcome.verdict, outcome.detail, std::round(ms * 10) / 10});
        if (!report.stopped.empty()) break;
    }
    if (settings.keep) {
        report.kept = true;
    } else {
        report.cleanupFailure = scratch->remove();
    }
    report.interruptedBy = harness::InterruptGuard::caught();
    return report;
}

}  // namespace quorvel::naming::check
