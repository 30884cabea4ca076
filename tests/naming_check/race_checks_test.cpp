// The race checks in the program's own process, against the in-memory name
// server: each seeded race fault fails its check on every one of many runs,
// with the round named, the faithful server passes every round, and the
// scratch context is gone after each run. Several threads on one ORB: the
// ThreadSanitizer build runs this suite.
#include "tests/naming_check/check_caller.hpp"
#include "tests/support/scripted_name_server.hpp"

#include <gtest/gtest.h>

using namespace quorvel::naming::check;
using namespace quorvel::test;

namespace {

// Runs of each fault: a verdict that flips now and then shows within them.
constexpr int kRunsPerFault = 20;

TEST(RaceChecks, EachRaceFaultFailsItsCheckEveryRun) {
    struct Row {
        NameServerFault fault;
        const char* id;
        const char* got;  // in the detail
    };
    const Row rows[] = {
        {NameServerFault::BindTestsThenInserts, "race.bind-same-name", "a normal reply x"},
        {NameServerFault::UnbindLosesConcurrentBind, "race.bind-unbind", ""},
        {NameServerFault::ListingRepeatsMovedBinding, "race.list-while-binding", ""},
        {NameServerFault::DestroyLetsBindsIn, "race.destroy-while-binding",
         "binds succeeded into the destroyed context"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        ScriptedNameServer server(row.fault);
        CheckCaller caller(server);
        int caught = 0;
        for (int run = 0; run < kRunsPerFault; ++run) {
            const CheckResult result = caller.runOne(row.id);
            if (result.verdict == Verdict::Fail) ++caught;
            EXPECT_EQ(result.detail.rfind("sent round ", 0), 0u) << result.detail;
            EXPECT_NE(result.detail.find(row.got), std::string::npos) << result.detail;
            EXPECT_NE(result.detail.find("; expected "), std::string::npos) << result.detail;
            EXPECT_EQ(caller.report.cleanupFailure, "");
            EXPECT_EQ(server.rootBindings(), std::vector<std::string>{});
        }
        EXPECT_EQ(caught, kRunsPerFault);
        EXPECT_EQ(server.liveIterators(), 0u);
    }
}

// The faithful server wins every race, at the thread counts' edges too;
// the detail says how many rounds ran on how many threads.
TEST(RaceChecks, FaithfulServerPassesEveryRound) {
    ScriptedNameServer server;
    CheckCaller caller(server);
    for (const int32_t threads : {kMinRaceThreads, kDefaultRaceThreads, kMaxRaceThreads}) {
        for (const char* id : {"race.bind-same-name", "race.bind-unbind", "race.list-while-binding",
                               "race.destroy-while-binding"}) {
            SCOPED_TRACE(std::string(id) + " on " + std::to_string(threads) + " threads");
            const CheckResult result = caller.runOne(id, threads);
            EXPECT_EQ(result.verdict, Verdict::Pass) << result.detail;
            EXPECT_EQ(result.detail.rfind("no race lost in ", 0), 0u) << result.detail;
            EXPECT_NE(result.detail.find(" rounds of " + std::to_string(threads) + " threads"),
                      std::string::npos)
                << result.detail;
            EXPECT_EQ(caller.report.cleanupFailure, "");
        }
    }
    EXPECT_EQ(server.rootBindings(), std::vector<std::string>{});
    EXPECT_EQ(server.liveContexts(), 0u);
    EXPECT_EQ(server.liveIterators(), 0u);
}

}  // namespace
