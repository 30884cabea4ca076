// check: the battery of naming/check against the name server, one line a
// check and a summary, or one JSON document. The checks run and clean up
// in naming/check; this only prints.
#include "naming/cli/cli_commands.hpp"

#include "naming/check/check_runner.hpp"
#include "naming/check/junit_report.hpp"
#include "naming/cli/cli_app.hpp"
#include "naming/cli/cli_session.hpp"
#include "naming/cli/cli_target.hpp"
#include "naming/cli/wire_facts.hpp"
#include "naming/harness/run_end.hpp"
#include "naming/locate/required_object.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/types/nm_repository_ids.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_system_exception.hpp"

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace quorvel::naming::cli {

namespace {

// The root's type id: the reference's own, or, for a corbaloc URL, which
// carries none, the most derived naming type the root says it is.
std::string rootTypeId(CliSession& session, orb::OrbObjectRef& root) {
    const std::string own = root.typeId();
    if (!own.empty()) return own;
    try {
        session.rootExt();
        return NmRepositoryId::kNamingContextExt;
    } catch (const orb::OrbSystemException& e) {
        // BAD_PARAM: the root said it is no NamingContextExt.
        if (e.kind() != orb::SystemExceptionKind::BAD_PARAM) throw;
        return NmRepositoryId::kNamingContext;
    }
}

// "check n of m: id" on standard error while the checks run, when it is a
// terminal; nothing otherwise.
check::CheckProgress terminalProgress() {
    if (::isatty(STDERR_FILENO) == 0) return {};
    return [](size_t number, size_t of, const std::string& id) {
        std::cerr << "\r\x1b[Kcheck " << number << " of " << of << ": " << id << std::flush;
    };
}

std::string summary(const check::CheckReport& report) {
    return std::to_string(report.count(check::Verdict::Pass)) + " passed, " +
           std::to_string(report.count(check::Verdict::Fail)) + " failed, " +
           std::to_string(report.count(check::Verdict::Info)) + " info, " +
           std::to_string(report.count(check::Verdict::Skip)) + " skipped";
}

// Where --junit writes: "-" is standard output, in place of the text
// report; a file is opened before the run, so that a path that cannot be
// written is a usage error before the server is touched, and removed
// again when the run ends without a report (no server, no scratch
// context), so that no empty report is taken for one.
class JunitTarget {
public:
    explicit JunitTarget(const std::string& path, bool json) : path_(path) {
        if (path_.empty() || toStdout()) {
            if (toStdout() && json) {
                throw CliUsageError("--junit - and --json both write to standard output");
            }
            return;
        }
        file_.open(path_, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!file_) throw CliUsageError("--junit: cannot write " + path_);
    }
    ~JunitTarget() {
        if (!file_.is_open()) return;
        file_.close();
        std::error_code error;
        std::filesystem::remove(path_, error);
    }
    JunitTarget(const JunitTarget&) = delete;
    JunitTarget& operator=(const JunitTarget&) = delete;

    bool wanted() const { return !path_.empty(); }
    bool toStdout() const { return path_ == "-"; }

    // Writes the document to the file; false when that failed.
    bool write(const std::string& xml) {
        file_ << xml;
        file_.close();
        return !file_.fail();
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::ofstream file_;
};

}  // namespace

CommandOutput checkCommand(CliSession& session, const check::CheckSettings& asked,
                           const std::string& junitPath) {
    JunitTarget junit(junitPath, session.options().json);
    check::CheckSettings settings = asked;
    settings.callDeadline = std::chrono::milliseconds(session.options().timeoutMs);
    const std::shared_ptr<c_NmContext> root = session.root();
    orb::OrbObjectRef& rootRef = requiredObject(requiredObject(root).getObjRef());
    const WireFacts facts = wireFacts(session, rootRef);
    const std::string typeId = rootTypeId(session, rootRef);

    const check::CheckProgress progress = terminalProgress();
    const check::CheckReport report = check::runChecks(root, settings, progress);
    if (progress) std::cerr << "\r\x1b[K" << std::flush;

    CommandOutput out;
    out.data["server"] = {{"type_id", typeId},
                          {"host", facts.host},
                          {"port", facts.port},
                          {"giop", facts.giop},
                          {"code_set", facts.charCodeSet}};
    out.data["scratch_context"] = report.scratchName;
    if (!report.scratchFailure.empty()) {
        out.exitCode = CliExit::kSystem;
        out.failure = report.scratchFailure;
        out.data["failure"] = out.failure;
        out.data["exit_code"] = out.exitCode;
        return out;
    }
    appendLine(out.text, "server " + facts.host + ":" + std::to_string(facts.port) + ", GIOP " +
                             facts.giop + ", " + facts.charCodeSet + ", " + typeId);
    size_t width = 0;
    for (const check::CheckResult& result : report.results)
        width = std::max(width, result.id.size());
    nlohmann::json checks = nlohmann::json::array();
    for (const check::CheckResult& result : report.results) {
        std::string line = std::string(check::verdictText(result.verdict)) + "  " + result.id;
        line.resize(6 + width + 2, ' ');
        line += result.title;
        if (!result.detail.empty()) line += ": " + result.detail;
        appendLine(out.text, line);
        checks.push_back({{"id", result.id},
                          {"title", result.title},
                          {"verdict", check::verdictText(result.verdict)},
                          {"detail", result.detail},
                          {"ms", result.ms}});
    }
    appendLine(out.text, summary(report));
    out.quiet.emplace();  // -q: the counts alone
    appendLine(*out.quiet, summary(report));
    out.data["checks"] = std::move(checks);
    out.data["passed"] = report.count(check::Verdict::Pass);
    out.data["failed"] = report.count(check::Verdict::Fail);
    out.data["info"] = report.count(check::Verdict::Info);
    out.data["skipped"] = report.count(check::Verdict::Skip);
    out.data["kept"] = report.kept;
    if (report.kept) appendLine(out.text, "kept the scratch context " + report.scratchName);

    if (report.count(check::Verdict::Fail) > 0) out.exitCode = CliExit::kUserException;
    harness::RunEnding ending;
    ending.scratchName = report.scratchName;
    ending.cleanupFailure = report.cleanupFailure;
    ending.kept = report.kept;
    ending.signal = report.interruptedBy;
    ending.progress = " after " + std::to_string(report.results.size()) + " checks";
    ending.stopped = report.stopped;
    harness::endRun(ending, CliExit::kSystem, out.exitCode, out.failure, out.data);

    if (junit.wanted()) {
        const std::string xml =
            check::junitReport(report, {{"server", facts.host + ":" + std::to_string(facts.port)},
                                        {"giop", facts.giop},
                                        {"code_set", facts.charCodeSet},
                                        {"type_id", typeId},
                                        {"scratch_context", report.scratchName}});
        if (junit.toStdout()) {
            // In place of the text report, whole: no line is escaped.
            out.text = xml;
            out.quiet = xml;
        } else if (!junit.write(xml) && out.exitCode == 0) {
            out.exitCode = CliExit::kSystem;
            out.failure = "--junit: writing " + junit.path() + " failed";
        }
    }
    return out;
}

}  // namespace quorvel::naming::cli
