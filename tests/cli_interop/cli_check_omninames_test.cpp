// quorvel-cli check against a real omniNames, run as a program: the
// verdicts omniNames deserves (the README of naming/cli explains each FAIL
// and INFO), the race checks included, and the root's bindings the same
// before and after a run, also after one stopped by SIGINT or SIGTERM
// half-way; persist.restart across a real restart of omniNames, with the
// JUnit report valid.
#include "tests/cli/cli_runner.hpp"
#include "tests/naming_interop/naming_interop_support.hpp"
#include "tests/support/restart_request.hpp"
#include "tests/support/temp_folder.hpp"

#include "naming/types/nm_not_found_ex.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <thread>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::test;

namespace {

using naming_interop::contentsOf;
using naming_interop::makeName;

// True when context holds a binding: list(1), the iterator destroyed.
bool holdsBindings(c_NmContext& context) {
    std::shared_ptr<c_NmBindingSeq> bl;
    std::shared_ptr<c_NmBindingIterator> bi;
    context.list(1, bl, bi);
    if (bi) bi->destroy();
    return bl && bl->Length() > 0;
}

// True when the NotFound that a resolve raised names only the last
// component: the context before it is there, the binding not yet.
bool lastComponentMissing(const OrbUserException& raised, const std::string& last) {
    const auto notFound = std::dynamic_pointer_cast<c_NmNotFoundEx>(raised.exception());
    return notFound && notFound->why == 0 &&
           naming_interop::componentsOf(notFound->rest_of_name) ==
               std::vector<std::string>{last + "|"};
}

class CliCheckOmniNames : public naming_interop::NamingInteropTest {
protected:
    std::string target() const { return "127.0.0.1:" + std::to_string(omniNames().port()); }

    // The name of the scratch context bound in the root now; "" for none.
    std::string scratchInRoot() {
        for (const auto& [name, type] : contentsOf(*root())) {
            if (name.rfind("quorvel-check-", 0) == 0) return name.substr(0, name.find('|'));
        }
        return {};
    }

    // True once the scale check has bound some of its bindings. Each state
    // of the run before that is "not yet": no scratch context in the root,
    // the scratch context without "scale.list", or "scale.list" empty.
    // Any other failure ends the test.
    bool scaleCheckHalfWay() {
        const std::string scratch = scratchInRoot();
        if (scratch.empty()) return false;
        std::shared_ptr<c_NmContext> work;
        try {
            work = m_NmContext::narrow(root()->resolve(makeName({{scratch}, {"scale.list"}})));
        } catch (const OrbUserException& raised) {
            if (!lastComponentMissing(raised, "scale.list")) throw;
            return false;
        }
        return work && holdsBindings(*work);
    }
};

TEST_F(CliCheckOmniNames, VerdictsOmniNamesDeserves) {
    root()->bind(makeName({{"before", "run"}}), anObject());
    const auto before = contentsOf(*root());
    const CliRun run = runCli({"--ns", target(), "check", "--json"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.err, "");
    const nlohmann::json document = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(document.is_object()) << run.out;
    const std::map<std::string, std::string> deserved = {
        {"rebind.other-type", "INFO"},     // omniNames replaces the binding
        {"iterator.next-n-zero", "FAIL"},  // next_n(0) answers false
        {"ext.to-url", "FAIL"},            // to_url of an empty name answers a URL
        {"persist.restart", "SKIP"},       // no --restart-cmd
        // Plain IIOP only: the TLS group has nothing to probe.
        {"tls.plain-refused", "SKIP"},
        {"tls.client-cert-enforced", "SKIP"},
        {"tls.protocol-minimum", "SKIP"},
        {"tls.certificate-host", "SKIP"},
        {"tls.forward-secrecy", "SKIP"},
    };
    size_t count = 0;
    int lostRaces = 0;
    for (const auto& check : document["checks"]) {
        const std::string id = check["id"];
        const std::string detail = check["detail"];
        const auto special = deserved.find(id);
        // omniNames 4.2.5 now and then lets a bind into a context whose
        // destroy returned: a FAIL that names its round is deserved too.
        if (id == "race.destroy-while-binding" && check["verdict"] == "FAIL") {
            EXPECT_EQ(detail.rfind("sent round ", 0), 0u) << detail;
            EXPECT_NE(detail.find("binds succeeded into the destroyed context"), std::string::npos)
                << detail;
            ++lostRaces;
        } else {
            EXPECT_EQ(check["verdict"], special == deserved.end() ? "PASS" : special->second)
                << id << ": " << detail;
        }
        if (id.rfind("race.", 0) == 0 && check["verdict"] == "PASS") {
            EXPECT_NE(detail.find(" rounds of 16 threads"), std::string::npos) << detail;
        }
        ++count;
    }
    EXPECT_EQ(count, 38u);
    EXPECT_EQ(document["failed"], 2 + lostRaces);
    EXPECT_EQ(document["info"], 1);
    EXPECT_EQ(document["server"]["type_id"], naming_interop::kContextExtId);
    EXPECT_EQ(document["server"]["port"], omniNames().port());
    EXPECT_EQ(document["server"]["code_set"], "ISO-8859-1");
    EXPECT_EQ(contentsOf(*root()), before);
    root()->unbind(makeName({{"before", "run"}}));
}

// A signal half-way through the scale check: the run stops after the call
// under way, removes the scratch context and ends as the signal would.
TEST_F(CliCheckOmniNames, SignalHalfWayRemovesTheScratchContext) {
    for (const int signalNumber : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signalNumber);
        const auto before = contentsOf(*root());
        CliChild child = startCli(
            {"--ns", target(), "check", "--only", "bind.resolve,scale.list", "--scale", "200000"});
        // Half-way: polled until the scale check has bound some of its
        // bindings, for 20 s at most.
        bool halfWay = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!halfWay && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            halfWay = scaleCheckHalfWay();
        }
        ASSERT_TRUE(halfWay) << "the scale check did not start";
        ::kill(child.pid, signalNumber);
        const CliRun run = finishCli(child, std::chrono::seconds(30));
        EXPECT_EQ(run.exitCode, 128 + signalNumber) << run.err;
        const std::vector<std::string> lines = linesOf(run.err);
        ASSERT_EQ(lines.size(), 1u) << run.err;
        EXPECT_EQ(lines[0].rfind("check: interrupted by SIG", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find("after 1 checks; removed the scratch context quorvel-check-"),
                  std::string::npos)
            << lines[0];
        // The check that ran is reported; the one stopped is not.
        EXPECT_NE(run.out.find("PASS  bind.resolve"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("scale.list"), std::string::npos) << run.out;
        EXPECT_EQ(contentsOf(*root()), before);
    }
}

// The race checks run after run against the same omniNames: each PASSes,
// but for the destroy race omniNames loses now and then, whose FAIL names
// the round; nothing stays behind in the root.
TEST_F(CliCheckOmniNames, RaceChecksRunAfterRun) {
    const auto before = contentsOf(*root());
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE(run);
        const CliRun r = runCli({"--ns", target(), "check", "--json", "--only",
                                 "race.bind-same-name,race.bind-unbind,race.list-while-binding,"
                                 "race.destroy-while-binding"});
        const nlohmann::json document = nlohmann::json::parse(r.out, nullptr, false);
        ASSERT_TRUE(document.is_object()) << r.out << r.err;
        for (const auto& check : document["checks"]) {
            const std::string detail = check["detail"];
            if (check["id"] == "race.destroy-while-binding" && check["verdict"] == "FAIL") {
                EXPECT_EQ(detail.rfind("sent round ", 0), 0u) << detail;
                EXPECT_EQ(r.exitCode, 1);
                continue;
            }
            EXPECT_EQ(check["verdict"], "PASS") << check["id"] << ": " << detail;
        }
        EXPECT_EQ(document["checks"].size(), 4u);
        EXPECT_EQ(contentsOf(*root()), before);
    }
}

// persist.restart with a command that asks this test to restart its
// omniNames (on its data directory, the same port): every binding and
// context reference survives, as omniNames keeps them in its log; the
// JUnit report beside the text is valid.
TEST(CliCheckOmniNamesRestart, PersistRestartAcrossARealRestart) {
    OmniNamesServer server;
    TempFolder folder;
    const RestartRequest request(folder.path());
    const std::string junit = folder.file("check.xml");
    CliChild child = startCli({"--ns", "127.0.0.1:" + std::to_string(server.port()), "check",
                               "--only", "bind.resolve,race.bind-same-name,persist.restart",
                               "--restart-cmd", request.command(), "--junit", junit});
    // The restart is made here, on the thread that started omniNames;
    // asked for within 30 s, or the run has gone wrong and says so below.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!request.asked() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(request.asked()) << finishCli(child).err;
    server.restart();
    request.answer();
    const CliRun run = finishCli(child, std::chrono::seconds(60));
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("PASS  persist.restart"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("7 bindings and 4 context references from before the restart as they "
                           "were"),
              std::string::npos)
        << run.out;
    const CliRun lint = runProgram({"xmllint", "--noout", "--schema", QUORVEL_JUNIT_XSD, junit});
    EXPECT_EQ(lint.exitCode, 0) << lint.err;
}

}  // namespace
