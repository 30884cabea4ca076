// How surely the race checks catch the races they are for: each seeded
// race fault of the tests' in-memory name server run 100 times (--runs N)
// against its check, in this process as quorvel-cli runs it (one ORB, 16
// threads), and the same checks as often against the faithful server,
// where every run must pass. One row a fault: caught/runs, the catch rate
// and the median and slowest run, and the detail of its first FAIL. Exit code 1 when a fault is
// caught in fewer than 99 of 100 runs or the faithful server fails a run.
#include "naming/check/check_runner.hpp"
#include "naming/proxies/m_nm_context.hpp"
#include "naming/proxies/nm_context.hpp"
#include "orb/api/orb_core.hpp"
#include "orb/base/orb_globals.hpp"
#include "tests/support/scripted_name_server.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace quorvel;
using namespace quorvel::naming::check;
using test::NameServerFault;

namespace quorvel::bench {
namespace {

// The catch rate the checks must reach: 99 in 100.
constexpr double kGoal = 0.99;

struct Row {
    const char* fault;
    NameServerFault seeded;
    const char* id;
};

const Row kRows[] = {
    {"bind tests, then inserts", NameServerFault::BindTestsThenInserts, "race.bind-same-name"},
    {"unbind loses a concurrent bind", NameServerFault::UnbindLosesConcurrentBind,
     "race.bind-unbind"},
    {"listing repeats a moved binding", NameServerFault::ListingRepeatsMovedBinding,
     "race.list-while-binding"},
    {"destroy lets binds in", NameServerFault::DestroyLetsBindsIn, "race.destroy-while-binding"},
};

struct Tally {
    int failed = 0;
    std::vector<double> ms;
    std::string firstDetail;  // of the first FAIL
};

Tally runMany(NameServerFault fault, const char* id, int runs) {
    test::ScriptedNameServer server(fault);
    const auto core = orb::OrbGlobals::instance().initOrb("", "", "0", 258, "", "", "", 20000);
    const auto root = naming::m_NmContext::narrow(
        core->stringToObject("corbaloc::" + server.target() + "/NameService"));
    CheckSettings settings;
    settings.only = {id};
    Tally tally;
    for (int run = 0; run < runs; ++run) {
        const CheckReport report = runChecks(root, settings, {});
        if (report.results.size() != 1 || !report.cleanupFailure.empty()) {
            std::fprintf(stderr, "%s: the run did not end as a run: %s%s\n", id,
                         report.scratchFailure.c_str(), report.cleanupFailure.c_str());
            ++tally.failed;
            continue;
        }
        const CheckResult& result = report.results.front();
        if (result.verdict == Verdict::Fail) {
            if (tally.failed == 0) tally.firstDetail = result.detail;
            ++tally.failed;
        }
        tally.ms.push_back(report.results.front().ms);
    }
    std::sort(tally.ms.begin(), tally.ms.end());
    return tally;
}

double median(const std::vector<double>& sorted) {
    return sorted.empty() ? 0 : sorted[sorted.size() / 2];
}

int main(int argc, char** argv) {
    int runs = 100;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    }
    bool met = true;
    std::printf("%-34s %-28s %9s %8s %11s %11s\n", "seeded fault", "check", "caught", "rate",
                "median ms", "slowest ms");
    for (const Row& row : kRows) {
        const Tally faulty = runMany(row.seeded, row.id, runs);
        const double rate = static_cast<double>(faulty.failed) / runs;
        met = met && rate >= kGoal;
        std::printf("%-34s %-28s %4d/%-4d %7.1f%% %11.1f %11.1f\n", row.fault, row.id,
                    faulty.failed, runs, rate * 100, median(faulty.ms),
                    faulty.ms.empty() ? 0 : faulty.ms.back());
        std::printf("  the first FAIL: %s\n", faulty.firstDetail.c_str());
        const Tally faithful = runMany(NameServerFault::None, row.id, runs);
        met = met && faithful.failed == 0;
        std::printf("%-34s %-28s %4d/%-4d %7s %11.1f %11.1f\n", "  (faithful server: FAILs)",
                    row.id, faithful.failed, runs, "", median(faithful.ms),
                    faithful.ms.empty() ? 0 : faithful.ms.back());
    }
    std::printf(
        "goal: every fault caught in at least %.0f%% of the runs, no FAIL on the faithful "
        "server: %s\n",
        kGoal * 100, met ? "met" : "NOT met");
    return met ? 0 : 1;
}

}  // namespace
}  // namespace quorvel::bench

int main(int argc, char** argv) { return quorvel::bench::main(argc, argv); }
