// quorvel-cli check against a small in-memory name server on the scripted
// GIOP server: a faithful one passes every check, and each faulty one
// (one behaviour wrong) fails the check of that behaviour, with a detail
// naming what was expected, and exit code 1. In every case the scratch
// context is gone afterwards and every iterator handed out was destroyed.
#include "tests/cli/cli_runner.hpp"
#include "tests/support/keyed_answers.hpp"
#include "tests/support/scripted_name_server.hpp"
#include "tests/support/temp_folder.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

using namespace quorvel::test;

namespace {

struct Verdicts {
    std::map<std::string, std::string> verdict;  // id -> PASS, FAIL, ...
    std::map<std::string, std::string> detail;
};

Verdicts verdictsOf(const nlohmann::json& document) {
    Verdicts v;
    for (const auto& check : document["checks"]) {
        v.verdict[check["id"]] = check["verdict"];
        v.detail[check["id"]] = check["detail"];
    }
    return v;
}

// A run against server, bounded in time; the JSON document it printed.
nlohmann::json checkRun(const ScriptedNameServer& server, int& exitCode, std::string& err,
                        const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"--ns", server.target(), "--timeout",
                                     "5000", "check",         "--json"};
    args.insert(args.end(), more.begin(), more.end());
    const CliRun run = runCli(args, {}, std::chrono::seconds(60));
    exitCode = run.exitCode;
    err = run.err;
    return nlohmann::json::parse(run.out, nullptr, false);
}

void expectCleanedUp(const ScriptedNameServer& server, bool destroysWork) {
    EXPECT_EQ(server.rootBindings(), std::vector<std::string>{}) << "the scratch context stays";
    if (destroysWork) {
        EXPECT_EQ(server.liveContexts(), 0u) << "contexts made by the run were not destroyed";
    }
    EXPECT_EQ(server.liveIterators(), 0u) << "iterators not destroyed";
}

TEST(CliCheck, FaithfulServerPassesEveryCheck) {
    ScriptedNameServer server;
    int exitCode = -1;
    std::string err;
    const nlohmann::json document = checkRun(server, exitCode, err);
    ASSERT_TRUE(document.is_object()) << err;
    EXPECT_EQ(exitCode, 0) << document.dump(1);
    EXPECT_EQ(err, "");
    const Verdicts v = verdictsOf(document);
    EXPECT_EQ(v.verdict.size(), 38u);
    for (const auto& [id, verdict] : v.verdict) {
        // This server replaces a binding of the other type, as omniNames
        // does; without --restart-cmd persist.restart is skipped, and the
        // TLS group has no TLS to probe on a plain server.
        const bool tls = id.rfind("tls.", 0) == 0;
        EXPECT_EQ(verdict, id == "rebind.other-type"        ? "INFO"
                           : id == "persist.restart" || tls ? "SKIP"
                                                            : "PASS")
            << id << ": " << v.detail.at(id);
        if (tls) {
            EXPECT_NE(v.detail.at(id).find("offers no TLS"), std::string::npos) << v.detail.at(id);
        }
    }
    EXPECT_EQ(document["passed"], 31);
    EXPECT_EQ(document["info"], 1);
    EXPECT_EQ(document["skipped"], 6);
    EXPECT_EQ(document["server"]["type_id"], "IDL:omg.org/CosNaming/NamingContextExt:1.0");
    EXPECT_EQ(document["server"]["giop"], "1.2");
    expectCleanedUp(server, true);
}

TEST(CliCheck, EachFaultFailsItsCheck) {
    struct Row {
        NameServerFault fault;
        const char* id;
        const char* expected;  // in the detail, behind "expected "
        // Run alone (--only): the race faults slow every call of their
        // kind, the restart faults need --restart-cmd.
        bool alone = false;
    };
    const Row rows[] = {
        {NameServerFault::BindOverBound, "bind.already-bound", "AlreadyBound"},
        {NameServerFault::AlwaysMissingNode, "resolve.not-context",
         "NotFound why=not_context rest_of_name=a/b"},
        {NameServerFault::EmptyRestOfName, "resolve.missing-node",
         "NotFound why=missing_node rest_of_name=b/c"},
        {NameServerFault::DestroyNotEmpty, "context.destroy-not-empty", "NotEmpty"},
        {NameServerFault::ListIgnoresHowMany, "list.how-many", "at most 1 a call"},
        {NameServerFault::IteratorRepeatsAtEdge, "list.how-many",
         "each binding exactly once over the whole walk"},
        {NameServerFault::NextNZeroAccepted, "iterator.next-n-zero", "BAD_PARAM"},
        {NameServerFault::ToStringUnescaped, "ext.to-string", R"("a\/b.c\.d/e\\f/x\.y.z\/\\")"},
        {NameServerFault::DestroyedContextAnswers, "context.destroy", "OBJECT_NOT_EXIST"},
        // Within the walk's bound of calls: a failed check, not a hung run.
        {NameServerFault::EndlessIterator, "list.how-many", "at most 1 a call, and an end"},
        // Races and restarts: naming_check_tests runs each many times.
        {NameServerFault::BindTestsThenInserts, "race.bind-same-name",
         "exactly one normal reply and AlreadyBound for the other 15", true},
        {NameServerFault::UnbindLosesConcurrentBind, "race.bind-unbind",
         "a normal reply to every bind and unbind, then exactly the names the threads left bound",
         true},
        {NameServerFault::ListingRepeatsMovedBinding, "race.list-while-binding",
         "a normal reply to every call, a listing that ends, no binding listed twice", true},
        {NameServerFault::DestroyLetsBindsIn, "race.destroy-while-binding",
         "either NotEmpty with every bind's binding there, or a destroy that returned", true},
        {NameServerFault::RestartsEmpty, "persist.restart", "every binding with its type", true},
        {NameServerFault::RestartsWithNewKeys, "persist.restart",
         "every binding with its type and object, and the references from before working", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        ScriptedNameServer server(row.fault);
        TempFolder folder;
        std::vector<std::string> more;
        if (row.alone) {
            more = {"--only", row.id, "--restart-cmd", server.restartCommand(folder.path())};
        }
        int exitCode = -1;
        std::string err;
        const nlohmann::json document = checkRun(server, exitCode, err, more);
        ASSERT_TRUE(document.is_object()) << err;
        EXPECT_EQ(exitCode, 1) << err;
        const Verdicts v = verdictsOf(document);
        ASSERT_TRUE(v.verdict.count(row.id)) << document.dump(1);
        EXPECT_EQ(v.verdict.at(row.id), "FAIL") << v.detail.at(row.id);
        const std::string& detail = v.detail.at(row.id);
        EXPECT_NE(detail.find(std::string("expected ") + row.expected), std::string::npos)
            << detail;
        EXPECT_EQ(detail.rfind("sent ", 0), 0u) << detail;
        EXPECT_NE(detail.find("; got "), std::string::npos) << detail;
        EXPECT_GE(document["failed"].get<int>(), 1);
        // A server with new keys holds the run's contexts under keys the
        // run never saw: only their bindings go.
        expectCleanedUp(server, row.fault != NameServerFault::DestroyedContextAnswers &&
                                    row.fault != NameServerFault::RestartsWithNewKeys);
    }
}

// A server without NamingContextExt: its four checks are skipped, with
// the reason, and the run still succeeds.
TEST(CliCheck, NoExtendedContextSkipsItsChecks) {
    ScriptedNameServer server(NameServerFault::NoExtendedContext);
    int exitCode = -1;
    std::string err;
    const nlohmann::json document = checkRun(server, exitCode, err);
    ASSERT_TRUE(document.is_object()) << err;
    EXPECT_EQ(exitCode, 0) << document.dump(1);
    EXPECT_EQ(document["server"]["type_id"], "IDL:omg.org/CosNaming/NamingContext:1.0");
    const Verdicts v = verdictsOf(document);
    for (const auto& [id, verdict] : v.verdict) {
        const bool ext = id.rfind("ext.", 0) == 0;
        const bool tls = id.rfind("tls.", 0) == 0;
        EXPECT_EQ(verdict, ext || tls || id == "persist.restart" ? "SKIP"
                           : id == "rebind.other-type"           ? "INFO"
                                                                 : "PASS")
            << id;
        if (ext) {
            EXPECT_NE(v.detail.at(id).find("no NamingContextExt"), std::string::npos) << id;
        }
    }
    EXPECT_EQ(document["skipped"], 10);
    expectCleanedUp(server, true);
}

// The clean-up destroys only contexts the run made: a context binding to
// any other, listed by a server in every context, is only unbound.
TEST(CliCheck, CleanUpLeavesOtherContextsAlone) {
    ScriptedNameServer server(NameServerFault::ForeignContextListed);
    int exitCode = -1;
    std::string err;
    const nlohmann::json document = checkRun(server, exitCode, err);
    ASSERT_TRUE(document.is_object()) << err;
    EXPECT_EQ(exitCode, 1) << "the listings show a binding never made";
    EXPECT_EQ(verdictsOf(document).verdict.at("list.types"), "FAIL");
    EXPECT_TRUE(server.foreignContextIntact());
    EXPECT_EQ(server.rootBindings(), std::vector<std::string>{});
    EXPECT_EQ(server.liveContexts(), 1u) << "the run's contexts destroyed, the foreign one kept";
    EXPECT_EQ(server.liveIterators(), 0u);
}

// A scratch context the server will not destroy stays bound, so that it
// can still be found and removed, and the run says so: exit 3.
TEST(CliCheck, AScratchContextThatCannotBeDestroyedStaysBound) {
    ScriptedNameServer server(NameServerFault::RootChildrenKept);
    const CliRun run = runCli({"--ns", server.target(), "check", "--only", "bind.resolve"});
    EXPECT_EQ(run.exitCode, 3) << run.err;
    const std::vector<std::string> root = server.rootBindings();
    ASSERT_EQ(root.size(), 1u) << "the scratch context was unbound, or was never there";
    EXPECT_EQ(root[0].rfind("quorvel-check-", 0), 0u);
    EXPECT_NE(run.err.find("the scratch context " + root[0] + " could not be removed"),
              std::string::npos)
        << run.err;
}

// --only runs the checks named, in the table's order; --keep leaves the
// scratch context, and says its name.
TEST(CliCheck, OnlyAndKeep) {
    ScriptedNameServer server;
    const CliRun run = runCli(
        {"--ns", server.target(), "check", "--only", "unbind.missing,bind.resolve", "--keep"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 5u) << run.out;
    EXPECT_EQ(lines[1].rfind("PASS  bind.resolve  ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("PASS  unbind.missing  ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], "2 passed, 0 failed, 0 info, 0 skipped");
    const std::vector<std::string> root = server.rootBindings();
    ASSERT_EQ(root.size(), 1u);
    EXPECT_EQ(root[0].rfind("quorvel-check-", 0), 0u);
    EXPECT_EQ(lines[4], "kept the scratch context " + root[0]);

    // -q: the counts alone.
    const CliRun quiet = runCli({"--ns", server.target(), "-q", "check", "--only", "bind.resolve"});
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.out, "1 passed, 0 failed, 0 info, 0 skipped\n");

    const CliRun unknown = runCli({"--ns", server.target(), "check", "--only", "bind.nothing"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("no check has the id bind.nothing"), std::string::npos)
        << unknown.err;
}

// Nothing checked, exit 3 and one line on standard error: when nothing
// listens at the target, and when the scratch context cannot be made.
TEST(CliCheck, NoServerOrNoScratchContextIsExitThree) {
    std::string closed;
    {
        ScriptedGiopServer gone;
        closed = "127.0.0.1:" + std::to_string(gone.port());
    }
    CliRun run = runCli({"--ns", closed, "--timeout", "1000", "check"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.out, "");
    ASSERT_EQ(linesOf(run.err).size(), 1u) << run.err;
    EXPECT_EQ(run.err.rfind("Error 0x80040012 check: getNmRootContext", 0), 0u) << run.err;

    ScriptedGiopServer server;
    KeyedAnswers answers;
    answers.serve(server);
    answers.script("NameService", "bind_new_context", [](const RecordedRequest&) {
        return ScriptedReply::userException("IDL:omg.org/CosNaming/NamingContext/AlreadyBound:1.0");
    });
    // No report, so no JUnit file either.
    const TempFolder folder;
    run = runCli({"--ns", "127.0.0.1:" + std::to_string(server.port()), "check", "--junit",
                  folder.file("check.xml")});
    EXPECT_FALSE(std::filesystem::exists(folder.file("check.xml")));
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.out, "");
    ASSERT_EQ(linesOf(run.err).size(), 1u) << run.err;
    EXPECT_EQ(run.err.rfind("check: the scratch context quorvel-check-", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("could not be made: AlreadyBound"), std::string::npos) << run.err;
    EXPECT_EQ(requestsTo(server, "NameService", "bind_new_context").size(), 1u);
    EXPECT_EQ(requestsTo(server, "NameService", "bind").size(), 0u);
}

// --junit beside the text report and in its place, valid against the
// schema; the restart command's output on standard error, never in the
// report; what the options refuse, before the server is touched.
TEST(CliCheck, JunitRestartCommandAndThreads) {
    ScriptedNameServer server;
    TempFolder folder;
    const std::string command = "echo restart-noise; " + server.restartCommand(folder.path());
    const std::string only = "bind.resolve,race.bind-same-name,persist.restart";
    const std::string file = folder.file("check.xml");
    const std::string schema = QUORVEL_JUNIT_XSD;
    CliRun run = runCli({"--ns", server.target(), "check", "--only", only, "--threads", "4",
                         "--restart-cmd", command, "--junit", file});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 5u) << run.out;
    EXPECT_EQ(lines[0].rfind("server " + server.target(), 0), 0u) << lines[0];
    EXPECT_EQ(lines[2].rfind("PASS  persist.restart", 0), 0u) << lines[2];
    EXPECT_NE(lines[3].find("no race lost in 20 rounds of 4 threads"), std::string::npos)
        << lines[3];
    EXPECT_EQ(run.err, "restart-noise\n");
    EXPECT_EQ(server.restarts(), 1u);
    CliRun lint = runProgram({"xmllint", "--noout", "--schema", schema, file});
    EXPECT_EQ(lint.exitCode, 0) << lint.err;
    lint = runProgram({"xmllint", "--xpath", "count(//testcase)", file});
    EXPECT_EQ(lint.out.substr(0, 1), "3") << lint.out;

    // "-": the document alone on standard output.
    run = runCli({"--ns", server.target(), "check", "--only", "bind.resolve,persist.restart",
                  "--junit", "-"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("<skipped message=\"no --restart-cmd: "), std::string::npos) << run.out;
    std::ofstream(folder.file("stdout.xml")) << run.out;
    lint = runProgram({"xmllint", "--noout", "--schema", schema, folder.file("stdout.xml")});
    EXPECT_EQ(lint.exitCode, 0) << lint.err;

    struct Refused {
        std::vector<std::string> args;
        const char* error;
    };
    const Refused refused[] = {
        {{"--json", "check", "--junit", "-"}, "--junit - and --json both write to standard output"},
        {{"check", "--junit", folder.file("none/check.xml")}, "--junit: cannot write "},
        {{"check", "--threads", "1"}, "--threads"},
        {{"check", "--threads", "65"}, "--threads"},
    };
    for (const Refused& row : refused) {
        std::vector<std::string> args = {"--ns", server.target()};
        args.insert(args.end(), row.args.begin(), row.args.end());
        run = runCli(args);
        EXPECT_EQ(run.exitCode, 2) << row.error;
        EXPECT_NE(run.err.find(row.error), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(server.rootBindings(), std::vector<std::string>{});
}

// A restart command that fails stops the run: exit 3, the check's FAIL in
// the report, and one line saying why and that the scratch context went.
TEST(CliCheck, AFailedRestartCommandIsExitThree) {
    ScriptedNameServer server;
    const CliRun run = runCli({"--ns", server.target(), "check", "--only",
                               "bind.resolve,persist.restart", "--restart-cmd", "exit 7"});
    EXPECT_EQ(run.exitCode, 3) << run.err;
    const std::vector<std::string> err = linesOf(run.err);
    ASSERT_EQ(err.size(), 1u) << run.err;
    EXPECT_EQ(err[0].rfind("check: persist.restart: the restart command (--restart-cmd) exited "
                           "with code 7, within 60000 ms (3 x --timeout); removed the scratch "
                           "context quorvel-check-",
                           0),
              0u)
        << err[0];
    EXPECT_NE(run.out.find("FAIL  persist.restart"), std::string::npos) << run.out;
    EXPECT_EQ(server.rootBindings(), std::vector<std::string>{});
}

}  // namespace
