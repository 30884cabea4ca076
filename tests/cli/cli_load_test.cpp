// quorvel-cli load against the in-memory name server on the scripted GIOP
// server, run as a program: errors counted by kind, a server that never
// answers, exact call counts, the scratch context gone after a signal,
// merging of reports, and the usage errors. The rate's pacing is proven on
// a virtual clock (tests/naming_load) and measured by scripts/bench-load.sh.
#include "tests/cli/cli_runner.hpp"
#include "tests/support/scripted_name_server.hpp"
#include "tests/support/temp_folder.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

using namespace quorvel::test;

namespace {

using namespace std::chrono_literals;

struct LoadRun {
    CliRun run;
    nlohmann::json report;
};

LoadRun load(const ScriptedNameServer& server, std::vector<std::string> args,
             const std::vector<std::string>& common = {"--timeout", "5000"},
             std::chrono::milliseconds limit = 60s) {
    std::vector<std::string> all = {"--ns", server.target()};
    all.insert(all.end(), common.begin(), common.end());
    all.push_back("load");
    all.insert(all.end(), args.begin(), args.end());
    all.push_back("--json");
    LoadRun result;
    result.run = runCli(all, {}, limit);
    result.report = nlohmann::json::parse(result.run.out, nullptr, false);
    return result;
}

void expectCleanedUp(const ScriptedNameServer& server) {
    EXPECT_EQ(server.rootBindings(), std::vector<std::string>{}) << "the scratch context stays";
    EXPECT_EQ(server.liveContexts(), 0u) << "the scratch context was not destroyed";
    EXPECT_EQ(server.liveIterators(), 0u);
}

// Each operation on a faithful server: the calls asked for, no errors,
// latencies in order, and nothing left behind.
TEST(CliLoad, EveryOperationRunsAndLeavesNothing) {
    for (const char* op : {"resolve", "resolve-str", "list", "bind-unbind", "mixed"}) {
        SCOPED_TRACE(op);
        ScriptedNameServer server;
        const LoadRun r = load(server, {"--op", op, "--calls", "300", "--threads", "3", "--warmup",
                                        "0.1", "--bindings", "150"});
        ASSERT_TRUE(r.report.is_object()) << r.run.out << r.run.err;
        EXPECT_EQ(r.run.exitCode, 0) << r.run.err;
        EXPECT_EQ(r.report["calls"], 300);
        EXPECT_EQ(r.report["errors"]["count"], 0) << r.report["errors"].dump();
        EXPECT_EQ(r.report["op"], op);
        const auto& latency = r.report["latency_us"];
        EXPECT_GT(latency["min"].get<double>(), 0);
        EXPECT_LE(latency["min"].get<double>(), latency["p50"].get<double>());
        EXPECT_LE(latency["p50"].get<double>(), latency["p99"].get<double>());
        EXPECT_LE(latency["p99.9"].get<double>(), latency["max"].get<double>());
        EXPECT_EQ(r.report["histogram"]["count"], 300);
        EXPECT_EQ(r.report["server"]["port"], std::stoi(server.target().substr(10)));
        EXPECT_EQ(r.report["scratch_context"].get<std::string>().rfind("quorvel-load-", 0), 0u);
        expectCleanedUp(server);
    }
}

// --calls N makes exactly N measured calls: with no warm-up the server
// sees exactly N resolves; the warm-up's calls are made but not counted.
TEST(CliLoad, CallsMakesExactlyThatManyCalls) {
    struct Row {
        const char* threads;
        const char* warmup;
    };
    for (const Row row : {Row{"1", "0"}, Row{"7", "0"}, Row{"4", "0.3"}}) {
        SCOPED_TRACE(std::string(row.threads) + " threads, warm-up " + row.warmup);
        ScriptedNameServer server;
        const LoadRun r = load(server, {"--calls", "1001", "--threads", row.threads, "--warmup",
                                        row.warmup, "--bindings", "5"});
        ASSERT_TRUE(r.report.is_object()) << r.run.err;
        EXPECT_EQ(r.report["calls"], 1001);
        if (std::string(row.warmup) == "0") {
            EXPECT_EQ(server.resolveCount(), 1001u);
        } else {
            EXPECT_GT(server.resolveCount(), 1001u) << "no warm-up calls";
        }
    }
}

// A peer that misbehaves: what it does, what the report counts, and within
// what time the run ends.
TEST(CliLoad, FailingServersAreCountedByKind) {
    struct Row {
        NameServerFault fault;
        std::vector<std::string> args;
        std::vector<std::string> common;
        uint64_t calls;
        uint64_t errors;
        std::string kind;
        std::chrono::milliseconds within;
    };
    const std::vector<Row> rows = {
        {NameServerFault::TransientEveryTenthResolve,
         {"--calls", "200", "--threads", "2", "--warmup", "0", "--name", "x"},
         {"--timeout", "5000"},
         200,
         20,
         "TRANSIENT minor 0x4F4D0001",
         10s},
        {NameServerFault::ResolveNeverAnswered,
         {"--calls", "4", "--threads", "2", "--warmup", "0", "--name", "x"},
         {"--timeout", "300"},
         4,
         4,
         "TIMEOUT",
         5s},
        {NameServerFault::ResolveNeverAnswered,
         {"--duration", "0.5", "--threads", "3", "--warmup", "0", "--name", "x"},
         {"--timeout", "400"},
         0,
         0,
         "TIMEOUT",
         5s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args[0] + " " + row.args[1] + ", timeout " + row.common[1]);
        ScriptedNameServer server(row.fault);
        // The name the run resolves, bound by a run of bind before.
        const CliRun bound =
            runCli({"--ns", server.target(), "bind", "x", "corbaloc::127.0.0.1:1/thing"});
        ASSERT_EQ(bound.exitCode, 0) << bound.err;
        const auto started = std::chrono::steady_clock::now();
        const LoadRun r = load(server, row.args, row.common, row.within * 4);
        const auto took = std::chrono::steady_clock::now() - started;
        ASSERT_TRUE(r.report.is_object()) << r.run.out << r.run.err;
        EXPECT_LT(took, row.within);
        EXPECT_EQ(r.run.exitCode, 3) << "errors beyond --max-errors 0";
        EXPECT_NE(r.run.err.find("failed, more than --max-errors 0"), std::string::npos)
            << r.run.err;
        const nlohmann::json& errors = r.report["errors"];
        if (row.calls > 0) {
            EXPECT_EQ(r.report["calls"], row.calls);
            EXPECT_EQ(errors["count"], row.errors);
        } else {
            // A duration: every call made failed at its deadline.
            EXPECT_GE(errors["count"].get<uint64_t>(), 3u);
            EXPECT_EQ(errors["count"], r.report["calls"]);
        }
        ASSERT_EQ(errors["by_kind"].size(), 1u) << errors.dump();
        const std::string kind = errors["by_kind"].begin().key();
        EXPECT_EQ(kind.rfind(row.kind, 0), 0u) << kind;
        EXPECT_EQ(errors["by_kind"].begin().value(), errors["count"]);
        // Failed calls are counted, not timed.
        EXPECT_EQ(r.report["histogram"]["count"].get<uint64_t>() + errors["count"].get<uint64_t>(),
                  r.report["calls"].get<uint64_t>());
    }
}

// A server whose iterators never end: each listing fails at the bound
// with IMP_LIMIT instead of holding its thread, every iterator it handed
// out is destroyed, and the scratch context is removed.
TEST(CliLoad, EndlessIteratorFailsEachListingAtTheBound) {
    ScriptedNameServer server(NameServerFault::EndlessIterator);
    const auto started = std::chrono::steady_clock::now();
    const LoadRun r = load(server, {"--op", "list", "--calls", "2", "--threads", "2", "--warmup",
                                    "0", "--bindings", "150"});
    EXPECT_LT(std::chrono::steady_clock::now() - started, 60s);
    ASSERT_TRUE(r.report.is_object()) << r.run.out << r.run.err;
    EXPECT_EQ(r.run.exitCode, 3);
    EXPECT_EQ(r.report["calls"], 2);
    EXPECT_EQ(r.report["errors"]["count"], 2);
    ASSERT_EQ(r.report["errors"]["by_kind"].size(), 1u) << r.report["errors"].dump();
    EXPECT_EQ(r.report["errors"]["by_kind"].begin().key().rfind("IMP_LIMIT", 0), 0u);
    expectCleanedUp(server);
}

TEST(CliLoad, MaxErrorsAllowsThatMany) {
    ScriptedNameServer server(NameServerFault::TransientEveryTenthResolve);
    for (const auto& [allowed, exitCode] : {std::pair{"10", 0}, std::pair{"9", 3}}) {
        const LoadRun r =
            load(server, {"--calls", "100", "--warmup", "0", "--max-errors", allowed});
        EXPECT_EQ(r.run.exitCode, exitCode) << allowed << ": " << r.run.err;
        EXPECT_EQ(r.report["errors"]["count"], 10);
        EXPECT_EQ(r.report["exit_code"], exitCode);
    }
}

// A set-up that fails half-way (the server takes ten bindings, the run
// wants fifty): the failure is the run's error line, and what the set-up
// bound is removed.
TEST(CliLoad, FailedSetUpLeavesNothing) {
    ScriptedNameServer server(NameServerFault::ContextFullAtTen);
    const CliRun run =
        runCli({"--ns", server.target(), "load", "--bindings", "50", "--calls", "10"});
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_NE(run.err.find("NO_RESOURCES"), std::string::npos) << run.err;
    expectCleanedUp(server);
}

TEST(CliLoad, UnreachableServerExitsThree) {
    const CliRun run = runCli({"--ns", "127.0.0.1:1", "--timeout", "2000", "load", "--calls", "5"});
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_NE(run.err.find("Error 0x"), std::string::npos) << run.err;
}

// SIGINT or SIGTERM while calls go on: the run stops, the report is
// printed, the scratch context is removed, and the exit code is the
// signal's, as a shell reports it.
TEST(CliLoad, SignalRemovesTheScratchContext) {
    for (const int signalNumber : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signalNumber);
        ScriptedNameServer server;
        CliChild child = startCli({"--ns", server.target(), "load", "--op", "mixed", "--threads",
                                   "4", "--duration", "60", "--warmup", "0", "--json"});
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (server.resolveCount() < 200 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_GE(server.resolveCount(), 200u) << "the run did not start";
        ASSERT_EQ(server.rootBindings().size(), 1u);
        ::kill(child.pid, signalNumber);
        const auto signalled = std::chrono::steady_clock::now();
        const CliRun run = finishCli(child, 30s);
        EXPECT_LT(std::chrono::steady_clock::now() - signalled, 10s);
        EXPECT_EQ(run.exitCode, 128 + signalNumber) << run.err;
        EXPECT_NE(run.err.find("load: interrupted by SIG"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("removed the scratch context quorvel-load-"), std::string::npos)
            << run.err;
        const nlohmann::json report = nlohmann::json::parse(run.out, nullptr, false);
        ASSERT_TRUE(report.is_object()) << run.out;
        EXPECT_TRUE(report.value("stopped", false));
        EXPECT_GT(report["calls"].get<uint64_t>(), 0u);
        expectCleanedUp(server);
    }
}

std::string saved(const TempFolder& folder, const std::string& text, const std::string& name) {
    const std::string path = folder.file(name);
    std::ofstream(path) << text;
    return path;
}

// Two runs, one against a fast server and one against a server of 2 ms
// service time: the merged report sums the calls and reads its
// percentiles from the merged histogram.
TEST(CliLoad, MergeCombinesHistogramsNotAverages) {
    ScriptedNameServer fast;
    ScriptedNameServer slow;
    slow.answerResolvesAfter(2ms);
    const LoadRun a = load(fast, {"--calls", "300", "--warmup", "0"});
    const LoadRun b = load(slow, {"--calls", "100", "--warmup", "0"});
    ASSERT_TRUE(a.report.is_object() && b.report.is_object()) << a.run.err << b.run.err;
    const TempFolder folder;
    const std::string pathA = saved(folder, a.run.out, "load_a.json");
    const std::string pathB = saved(folder, b.run.out, "load_b.json");
    const CliRun merged = runCli({"load", "--merge", pathA, pathB, "--json"});
    ASSERT_EQ(merged.exitCode, 0) << merged.err;
    const nlohmann::json m = nlohmann::json::parse(merged.out, nullptr, false);
    ASSERT_TRUE(m.is_object()) << merged.out;
    EXPECT_EQ(m["runs"], 2);
    EXPECT_EQ(m["calls"], 400);
    EXPECT_EQ(m["histogram"]["count"], 400);
    EXPECT_EQ(m["servers"].size(), 2u);
    EXPECT_NEAR(m["calls_per_s"].get<double>(),
                a.report["calls_per_s"].get<double>() + b.report["calls_per_s"].get<double>(),
                1e-6);
    // A quarter of the calls took 2 ms or more: p50 is a fast call's, p90
    // a slow one's; an average of the two p50s would be neither.
    EXPECT_LT(m["latency_us"]["p50"].get<double>(), 1900);
    EXPECT_GE(m["latency_us"]["p90"].get<double>(), 1980);
    const auto extreme = [&](const char* which, auto pick) {
        return pick(a.report["latency_us"][which].get<double>(),
                    b.report["latency_us"][which].get<double>());
    };
    EXPECT_EQ(m["latency_us"]["max"].get<double>(),
              extreme("max", [](double x, double y) { return std::max(x, y); }));
    EXPECT_EQ(m["latency_us"]["min"].get<double>(),
              extreme("min", [](double x, double y) { return std::min(x, y); }));
    // A merged report merges again.
    const std::string pathM = saved(folder, merged.out, "load_m.json");
    const CliRun again = runCli({"load", "--merge", pathM, pathA, "--json"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(nlohmann::json::parse(again.out)["calls"], 700);
}

TEST(CliLoad, UsageErrorsExitTwo) {
    const TempFolder folder;
    const std::string notAReport = saved(folder, "{\"calls\": 3}", "not_a_report.json");
    const std::string notJson = saved(folder, "calls: 3", "not_json.json");
    struct Row {
        std::vector<std::string> args;
        int exitCode;
    };
    const std::vector<Row> rows = {
        {{"load", "--calls", "10", "--duration", "1"}, 2},
        {{"load", "--op", "bind-unbind", "--name", "x", "--calls", "1"}, 2},
        {{"load", "--op", "delete-all"}, 2},
        {{"load", "--threads", "0"}, 2},
        {{"load", "--rate", "0"}, 2},
        {{"load", "--merge", notAReport}, 2},
        {{"load", "--merge", notJson}, 2},
        {{"load", "--merge", "/nonexistent/report.json"}, 2},
        // A malformed name is InvalidName, as for every command.
        {{"load", "--name", "a..b", "--calls", "1"}, 1},
    };
    ScriptedNameServer server;
    for (const Row& row : rows) {
        std::string shown;
        for (const std::string& arg : row.args) shown += arg + " ";
        SCOPED_TRACE(shown);
        std::vector<std::string> args = {"--ns", server.target()};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
    }
    EXPECT_EQ(server.rootBindings(), std::vector<std::string>{});
}

}  // namespace
