// load: one naming operation under load, closed loop or at a rate, with
// the engine of naming/load and the calls of naming/workload; this sets
// up, runs, cleans up and prints. The scratch context is removed also
// after SIGINT or SIGTERM; a second signal ends the program at once and
// says which scratch context stays.
#include "naming/cli/cli_commands.hpp"

#include "naming/cli/cli_app.hpp"
#include "naming/cli/cli_session.hpp"
#include "naming/cli/cli_target.hpp"
#include "naming/cli/string_names.hpp"
#include "naming/cli/wire_facts.hpp"
#include "naming/harness/run_end.hpp"
#include "naming/harness/run_interrupt.hpp"
#include "naming/load/load_report.hpp"
#include "naming/load/load_run.hpp"
#include "naming/locate/required_object.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/proxies/nm_context_ext.hpp"
#include "naming/workload/error_kind.hpp"
#include "naming/workload/naming_workload.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_globals.hpp"

#include <unistd.h>
#include <fstream>
#include <iostream>

namespace quorvel::naming::cli {

namespace {

using std::chrono::duration_cast;
using std::chrono::nanoseconds;

constexpr double kDefaultDurationSeconds = 10;

nanoseconds seconds(double value) {
    return duration_cast<nanoseconds>(std::chrono::duration<double>(value));
}

load::LoadPlan planOf(const LoadSettings& settings) {
    load::LoadPlan plan;
    plan.threads = settings.threads;
    plan.rate = settings.rate;
    plan.warmup = seconds(settings.warmupSeconds);
    if (settings.calls) {
        plan.calls = settings.calls;
    } else {
        plan.duration = seconds(settings.durationSeconds.value_or(kDefaultDurationSeconds));
    }
    return plan;
}

// One line a second on standard error while measuring, when it is a
// terminal; nothing otherwise.
load::ProgressSink terminalProgress() {
    if (::isatty(STDERR_FILENO) == 0) return {};
    return [](const load::LoadProgress& p) {
        const long seconds = static_cast<long>(p.elapsed.count() / 1'000'000'000);
        std::cerr << "\r\x1b[K" << seconds << " s  " << load::rateText(p.callsPerSecond) << "  p99 "
                  << load::durationText(p.p99) << "  " << p.errors
                  << (p.errors == 1 ? " error" : " errors") << std::flush;
    };
}

// Exit code 3 and why, when more calls failed than --max-errors allows.
void failBeyondMaxErrors(CommandOutput& out, uint64_t errors, uint64_t allowed) {
    if (errors <= allowed) return;
    out.exitCode = CliExit::kSystem;
    out.failure = std::to_string(errors) + (errors == 1 ? " call" : " calls") +
                  " failed, more than --max-errors " + std::to_string(allowed);
}

// The report as the command prints it, every line escaped as appendLine does.
CommandOutput loadReportOutput(const load::LoadReport& report) {
    load::LoadReportText text = load::loadReportText(report);
    CommandOutput out;
    out.data = std::move(text.data);
    for (const std::string& line : text.lines) appendLine(out.text, line);
    out.quiet.emplace();
    appendLine(*out.quiet, text.quietLine);
    return out;
}

workload::LoadOperation operationOf(const std::string& text) {
    const std::optional<workload::LoadOperation> operation = workload::operationFromText(text);
    if (!operation) throw CliUsageError("--op: no operation is called " + text);
    return *operation;
}

}  // namespace

CommandOutput loadCommand(CliSession& session, const LoadSettings& settings) {
    workload::WorkloadSettings work;
    work.operation = operationOf(settings.operation);
    work.threads = settings.threads;
    work.bindings = settings.bindings;
    if (!settings.name.empty()) {
        if (work.operation == workload::LoadOperation::BindUnbind) {
            throw CliUsageError("--name: bind-unbind binds names of its own");
        }
        work.name = toNameSeq(settings.name);
        work.nameText = settings.name;
    }

    const std::shared_ptr<c_NmContext> root = session.root();
    const WireFacts facts = wireFacts(session, requiredObject(requiredObject(root).getObjRef()));
    std::shared_ptr<c_NmContextExt> rootExt;
    if (work.operation == workload::LoadOperation::ResolveStr) rootExt = session.rootExt();

    const harness::InterruptGuard guard;
    const auto stopAsked = [] { return harness::InterruptGuard::caught() != 0; };
    workload::NamingWorkload workload(root, rootExt, work);
    if (!workload.scratchName().empty()) {
        harness::InterruptGuard::noteLeftBehind(
            "quorvel-cli load: stopped at once; the scratch context " + workload.scratchName() +
            " stays bound under the root");
    }
    load::LoadReport report;
    report.servers.push_back({facts.host, facts.port, facts.giop});
    report.operation = settings.operation;
    report.threads = settings.threads;
    report.rate = settings.rate;
    report.warmupSeconds = settings.warmupSeconds;
    report.scratchName = workload.scratchName();
    try {
        if (workload.setUp(stopAsked)) {
            load::LoadEngine engine(
                planOf(settings), [&](size_t thread, uint64_t n) { workload.call(thread, n); },
                workload::pendingErrorKind, load::steadyLoadClock());
            engine.setStop(stopAsked);
            const load::ProgressSink progress = terminalProgress();
            engine.setProgress(progress);
            report.result = engine.run();
            if (progress) std::cerr << "\r\x1b[K" << std::flush;
        }
    } catch (...) {
        // The failure of the set-up or the run is the one reported; what
        // the set-up made goes all the same.
        orb::OrbGlobals& globals = orb::OrbGlobals::instance();
        globals.saveError();
        const std::string failure = workload.remove();
        if (!failure.empty()) {
            globals.log().line("load: the scratch context " + workload.scratchName() +
                               " could not be removed: " + failure);
        }
        globals.restoreError();
    }
    report.callsPerSecond = report.result.callsPerSecond();
    const std::string cleanupFailure = workload.remove();

    CommandOutput out = loadReportOutput(report);
    failBeyondMaxErrors(out, report.result.errors, settings.maxErrors);
    harness::RunEnding ending;
    ending.scratchName = workload.scratchName();
    ending.cleanupFailure = cleanupFailure;
    ending.signal = harness::InterruptGuard::caught();
    harness::endRun(ending, CliExit::kSystem, out.exitCode, out.failure, out.data);
    return out;
}

CommandOutput loadMergeCommand(const LoadSettings& settings) {
    std::vector<load::LoadReport> reports;
    for (const std::string& path : settings.merge) {
        std::ifstream file(path);
        if (!file) throw CliUsageError("--merge: cannot read " + path);
        const nlohmann::json document = nlohmann::json::parse(file, nullptr, false);
        if (document.is_discarded()) throw CliUsageError("--merge: " + path + " is no JSON");
        try {
            reports.push_back(load::loadReportFromJson(document, path));
        } catch (const load::LoadReportError& e) {
            throw CliUsageError(e.what());
        }
    }
    const load::LoadReport merged = load::mergeLoadReports(reports);
    CommandOutput out = loadReportOutput(merged);
    failBeyondMaxErrors(out, merged.result.errors, settings.maxErrors);
    out.data["exit_code"] = out.exitCode;
    return out;
}

}  // namespace quorvel::naming::cli
