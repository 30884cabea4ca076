// list -r --jobs 8 against the in-memory name server prints what --jobs 1
// prints, byte for byte, with the same exit code and standard error: on a
// tree with a loop, a context bound twice, the root bound inside itself,
// contexts that cannot be listed (a dead port, a key the server does not
// know) or resolved (NotFound, a user exception raised on another thread
// than the one that shows it), and contexts wide enough to keep every
// thread busy; as text, JSON and --quiet, with --ior, --max-depth and
// iterators. The limit of bindings is in cli_wire_test's hostile peers.
#include "tests/cli/cli_runner.hpp"
#include "tests/support/scripted_giop_server.hpp"
#include "tests/support/scripted_name_server.hpp"

#include "orb/giop/orb_ior.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quorvel::orb;
using namespace quorvel::test;

namespace {

constexpr const char* kContextExtId = "IDL:omg.org/CosNaming/NamingContextExt:1.0";

// A context reference at 127.0.0.1:port with key, typed so that binding
// it asks nothing of it.
std::string contextIor(uint16_t port, const std::string& key) {
    IiopProfile profile;
    profile.major = 1;
    profile.minor = 2;
    profile.endpoint = {"127.0.0.1", port};
    profile.objectKey.assign(key.begin(), key.end());
    Ior ior;
    ior.typeId = kContextExtId;
    ior.profiles.push_back(encodeIiopProfile(profile));
    return iorToString(ior);
}

uint16_t deadPort() {
    const ScriptedGiopServer gone;
    return gone.port();
}

class CliListJobs : public ::testing::Test {
protected:
    CliListJobs() : server(NameServerFault::LostKindUnresolved) {}

    CliRun cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--ns", server.target(), "--timeout", "2000"});
        return runCli(args);
    }
    void must(const std::vector<std::string>& args) {
        const CliRun run = cli(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    std::string iorOf(const std::string& name) {
        const CliRun run = cli({"-q", "resolve", name});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return run.out.substr(0, run.out.find('\n'));
    }
    uint16_t port() const {
        const std::string target = server.target();
        return static_cast<uint16_t>(std::stoi(target.substr(target.rfind(':') + 1)));
    }

    // a/b/c, a/b/up -> a (a loop), shared -> a/b, self -> the root, w0 ...
    // w11 with objects and a context each, contexts that fail, objects.
    void SetUp() override {
        const std::string object = contextIor(deadPort(), "thing");
        must({"bind-new-context", "--parents", "a/b/c"});
        for (const char* name : {"a/o1", "a/o2", "a/b/leaf.k", "a/b/c/o", "z"}) {
            must({"bind", name, object});
        }
        must({"bind-context", "a/b/up", iorOf("a")});
        must({"bind-context", "shared", iorOf("a/b")});
        must({"bind-context", "self", "corbaloc::" + server.target() + "/NameService"});
        for (int i = 0; i < 12; ++i) {
            const std::string w = "w" + std::to_string(i);
            must({"bind-new-context", "--parents", w + "/d"});
            for (const char* leaf : {"/x0", "/x1", "/x2", "/d/y"}) must({"bind", w + leaf, object});
        }
        must({"bind-context", "dead", contextIor(deadPort(), "NameService")});
        must({"bind-context", "gone", contextIor(port(), "ctx/999")});
        must({"bind-new-context", "ghost.lost"});
    }

    ScriptedNameServer server;
};

TEST_F(CliListJobs, EightThreadsPrintWhatOnePrints) {
    const std::vector<std::vector<std::string>> runs = {
        {"list", "-r"},
        {"--json", "list", "-r"},
        {"-q", "list", "-r"},
        {"list", "-r", "--ior", "--batch", "1"},
        {"--json", "list", "-r", "--max-depth", "2"},
        {"list", "a", "--max-depth", "1"},
        {"--json", "list", "w3", "-r", "--ior"},
    };
    for (const std::vector<std::string>& args : runs) {
        std::string shown;
        for (const std::string& arg : args) shown += arg + " ";
        SCOPED_TRACE(shown);
        std::vector<std::string> one = args;
        one.insert(one.end(), {"--jobs", "1"});
        std::vector<std::string> eight = args;
        eight.insert(eight.end(), {"--jobs", "8"});
        const CliRun reference = cli(one);
        const CliRun parallel = cli(eight);
        EXPECT_EQ(parallel.exitCode, reference.exitCode);
        EXPECT_EQ(parallel.out, reference.out);
        EXPECT_EQ(parallel.err, reference.err);
    }

    // The tree has what the comparison is about.
    const CliRun tree = cli({"list", "-r", "--jobs", "1"});
    EXPECT_EQ(tree.exitCode, 3);
    for (const char* line :
         {"up/  -> a (shown before)", "shared/  -> a/b (shown before)",
          "self/  -> (root) (shown before)",
          "dead/  !! Error 0x80040012 list:", "gone/  !! Error 0x8004001A list:",
          "ghost.lost/  !! Error 0x80041000 list:", "(missing node, rest of name \"ghost.lost\")",
          "w11/", "!! 3 bindings could not be listed"}) {
        EXPECT_NE(tree.out.find(line), std::string::npos) << line << "\n" << tree.out;
    }
}

}  // namespace
