// persist.restart against the in-memory name server restarted by the
// command the check runs: a server that keeps everything passes, one that
// comes back empty or with new object keys fails with what was lost, and a
// command that fails, hangs, or leaves a server that does not answer stops
// the run, the scratch context still removed where the server lets it.
#include "tests/naming_check/check_caller.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

using namespace quorvel::naming::check;
using namespace quorvel::test;

namespace {

TEST(PersistRestart, VerdictOfEachServer) {
    struct Row {
        NameServerFault fault;
        Verdict verdict;
        const char* detail;  // in the detail
    };
    const Row rows[] = {
        {NameServerFault::None, Verdict::Pass,
         "7 bindings and 4 context references from before the restart as they were"},
        {NameServerFault::RestartsEmpty, Verdict::Fail,
         "got lost 11: o (resolve: NotFound why=missing_node rest_of_name=quorvel-check-"},
        {NameServerFault::RestartsWithNewKeys, Verdict::Fail,
         "got lost 7: t (resolves to IDL:omg.org/CosNaming/NamingContextExt:1.0 key ctx1%2F"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.fault));
        TempFolder folder;
        ScriptedNameServer server(row.fault);
        CheckCaller caller(server);
        caller.settings.restartCommand = server.restartCommand(folder.path());
        const CheckResult result = caller.runOne("persist.restart");
        EXPECT_EQ(result.verdict, row.verdict) << result.detail;
        EXPECT_NE(result.detail.find(row.detail), std::string::npos) << result.detail;
        EXPECT_EQ(server.restarts(), 1u);
        EXPECT_EQ(caller.report.stopped, "");
        if (row.fault != NameServerFault::RestartsWithNewKeys) {
            // The run's contexts are reachable only by their keys from before.
            EXPECT_EQ(caller.report.cleanupFailure, "");
            EXPECT_EQ(server.rootBindings(), std::vector<std::string>{});
            EXPECT_EQ(server.liveContexts(), 0u);
        }
    }
}

// What stops the run, and what became of the scratch context.
TEST(PersistRestart, ACommandThatFailsOrAServerThatStaysAwayStopsTheRun) {
    struct Row {
        const char* what;
        NameServerFault fault;
        std::string command;
        int32_t callDeadlineMs;
        const char* stopped;  // in report.stopped
        bool removed;         // the scratch context removed after
    };
    const Row rows[] = {
        {"exit 4", NameServerFault::None, "exit 4", 5000,
         "persist.restart: the restart command (--restart-cmd) exited with code 4, within 15000 ms "
         "(3 x --timeout)",
         true},
        {"killed", NameServerFault::None, "kill -9 $$", 5000,
         "persist.restart: the restart command (--restart-cmd) was ended by signal 9", true},
        {"hangs", NameServerFault::None, "sleep 30", 200,
         "persist.restart: the restart command (--restart-cmd) had not ended after ", true},
        {"no answer", NameServerFault::ResolveNeverAnswered, "true", 200,
         "persist.restart: the server did not answer again within 600 ms (3 x --timeout) after "
         "the restart command: ",
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScriptedNameServer server(row.fault);
        CheckCaller caller(server, row.callDeadlineMs);
        caller.settings.restartCommand = row.command;
        const CheckResult result = caller.runOne("persist.restart");
        EXPECT_EQ(result.verdict, Verdict::Fail);
        EXPECT_EQ(caller.report.stopped.rfind(row.stopped, 0), 0u) << caller.report.stopped;
        // The FAIL says the step, what became of it (the reason the run
        // stopped, without the id) and what was expected.
        const std::string reason =
            caller.report.stopped.substr(caller.report.stopped.find(' ') + 1);
        EXPECT_NE(result.detail.find("; got " + reason + "; expected "), std::string::npos)
            << result.detail;
        EXPECT_EQ(result.detail.rfind("sent the ", 0), 0u) << result.detail;
        EXPECT_EQ(caller.report.cleanupFailure.empty(), row.removed)
            << caller.report.cleanupFailure;
        if (row.removed) {
            EXPECT_EQ(server.rootBindings(), std::vector<std::string>{});
        }
    }
}

// Without a command the check is skipped, and says why; a check after it
// still runs.
TEST(PersistRestart, NoCommandSkips) {
    ScriptedNameServer server;
    CheckCaller caller(server);
    const CheckResult result = caller.runOne("persist.restart");
    EXPECT_EQ(result.verdict, Verdict::Skip);
    EXPECT_EQ(result.detail, "no --restart-cmd: the check does not know how to restart the server");
    EXPECT_EQ(server.restarts(), 0u);
}

}  // namespace
