// What a new user of quorvel-cli tries first, against a real omniNames:
// remove of an empty context destroys it, errors carry the exception's
// members, --quiet output composes in a shell, and list -r knows the root
// whichever spelling of the host the target used.
#include "orb/giop/orb_ior.hpp"
#include "tests/cli/cli_runner.hpp"
#include "tests/naming_interop/naming_interop_support.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::test;

namespace {

class CliFirstHour : public naming_interop::NamingInteropTest {
protected:
    std::string port() const { return std::to_string(omniNames().port()); }
    std::string target() const { return "127.0.0.1:" + port(); }
    CliRun cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--ns", target()});
        return runCli(args);
    }
    // The script run by sh with the program as $CLI and the target as $QUORVEL_NS.
    CliRun shell(const std::string& script) {
        return runProgram({"sh", "-c", script},
                          {"CLI=" QUORVEL_CLI_PATH, "QUORVEL_NS=" + target()});
    }
};

TEST_F(CliFirstHour, RemoveDestroysAnEmptyContext) {
    ASSERT_EQ(cli({"bind-new-context", "rm"}).exitCode, 0);
    const CliRun made = cli({"-q", "bind-new-context", "rm/empty"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string ior = linesOf(made.out).at(0);

    CliRun run = cli({"remove", "rm/empty"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "removed rm/empty\n");
    // The context itself is gone from the server, not only its binding.
    run = runCli({"--ns", ior, "list"});
    EXPECT_EQ(run.exitCode, 3) << run.out;
    EXPECT_NE(run.err.find("OBJECT_NOT_EXIST"), std::string::npos) << run.err;
    EXPECT_EQ(cli({"list", "rm"}).out, "");

    // A context that holds bindings: NotEmpty, and nothing changes.
    ASSERT_EQ(cli({"bind-new-context", "-p", "rm/full/leaf"}).exitCode, 0);
    run = cli({"remove", "rm/full"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("NotEmpty"), std::string::npos) << run.err;
    EXPECT_EQ(cli({"list", "rm/full"}).out, "leaf  context\n");
    EXPECT_EQ(cli({"list", "rm"}).out, "full  context\n");
}

TEST_F(CliFirstHour, NotFoundSaysWhy) {
    ASSERT_EQ(cli({"bind-new-context", "nf"}).exitCode, 0);
    ASSERT_EQ(cli({"bind", "nf/obj", omniNames().rootIor()}).exitCode, 0);
    struct Row {
        const char* name;
        const char* lineEnd;
        const char* why;
        const char* rest;
    };
    const Row rows[] = {
        {"nf/nope", "c_NmNotFoundEx (missing node, rest of name \"nope\")", "missing node", "nope"},
        {"nf/nope/deeper", "c_NmNotFoundEx (missing node, rest of name \"nope/deeper\")",
         "missing node", "nope/deeper"},
        {"nf/obj/x", "c_NmNotFoundEx (not context, rest of name \"obj/x\")", "not context",
         "obj/x"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CliRun run = cli({"resolve", row.name});
        EXPECT_EQ(run.exitCode, 1);
        const std::string end = std::string(row.lineEnd) + "\n";
        ASSERT_GE(run.err.size(), end.size());
        EXPECT_EQ(run.err.substr(run.err.size() - end.size()), end) << run.err;
        const CliRun json = cli({"--json", "resolve", row.name});
        const nlohmann::json exception =
            nlohmann::json::parse(json.out, nullptr, false)["error"]["exception"];
        EXPECT_EQ(exception["name"], "NotFound") << json.out;
        EXPECT_EQ(exception["why"], row.why);
        EXPECT_EQ(exception["rest_of_name"], row.rest);
    }
}

// -q prints the IOR alone where a command gives an object and nothing where
// it only changes the server, so that command substitution works.
TEST_F(CliFirstHour, QuietOutputComposes) {
    CliRun run = shell(
        "set -e\n"
        "\"$CLI\" bind-new-context -q q >/dev/null\n"
        "\"$CLI\" bind-context q/made \"$(\"$CLI\" new-context -q)\"\n"
        "\"$CLI\" -q bind q/obj \"$(\"$CLI\" resolve -q q/made)\"\n"
        "\"$CLI\" list q --quiet\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "bound context q/made\nq/made\nq/obj\n");

    struct Row {
        std::vector<std::string> args;
        bool ior;  // one IOR line, else nothing
    };
    const Row rows[] = {
        {{"resolve", "q/made"}, true},
        {{"resolve-str", "q/obj"}, true},
        {{"new-context"}, true},
        {{"bind-new-context", "q/more"}, true},
        {{"rebind", "q/obj", omniNames().rootIor()}, false},
        {{"rebind-context", "q/more", omniNames().rootIor()}, false},
        {{"unbind", "q/more"}, false},
        {{"remove", "q/obj"}, false},
        {{"bind-new-context", "q/gone"}, true},
        {{"destroy", "q/gone"}, false},
        {{"bind-new-context", "q/empty"}, true},
        {{"remove", "q/empty"}, false},
        {{"ping"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args[0]);
        std::vector<std::string> args = row.args;
        args.push_back("-q");
        run = cli(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        if (row.ior) {
            ASSERT_EQ(linesOf(run.out).size(), 1u) << run.out;
            EXPECT_EQ(run.out.rfind("IOR:", 0), 0u) << run.out;
        } else {
            EXPECT_EQ(run.out, "");
        }
    }
}

// The root's IOR with another loopback address in its profile, as a
// server that names itself by the host's name (127.0.1.1 on Debian) hands
// it out.
std::string rootIorAt(const std::string& rootIor, const std::string& host) {
    Ior ior = iorFromString(rootIor);
    for (TaggedProfile& profile : ior.profiles) {
        if (profile.tag != kTagInternetIop) continue;
        IiopProfile iiop = decodeIiopProfile(profile);
        iiop.endpoint.host = host;
        profile = encodeIiopProfile(iiop);
    }
    return iorToString(ior);
}

// The binding at path in a tree listed with --json; null when it is not there.
nlohmann::json bindingAt(const nlohmann::json& tree, const std::vector<std::string>& path) {
    nlohmann::json node = tree;
    for (const std::string& name : path) {
        nlohmann::json next;
        for (const nlohmann::json& binding : node.value("bindings", nlohmann::json::array())) {
            if (binding.value("name", "") == name) next = binding;
        }
        if (next.is_null()) return nullptr;
        node = std::move(next);
    }
    return node;
}

// A context bound back to the root is a link to "(root)" whether the
// target says localhost or 127.0.0.1; omniNames' own IOR says 127.0.0.1,
// and one bound under the loopback address of the host's name is the root
// too (omniNames does not listen there).
TEST_F(CliFirstHour, TreeKnowsTheRootByAnyHostSpelling) {
    ASSERT_EQ(cli({"bind-new-context", "-p", "loop/down"}).exitCode, 0);
    ASSERT_EQ(cli({"bind-context", "loop/down/up", omniNames().rootIor()}).exitCode, 0);
    ASSERT_EQ(
        cli({"bind-context", "loop/other", rootIorAt(omniNames().rootIor(), "127.0.1.1")}).exitCode,
        0);
    for (const std::string host : {"localhost", "127.0.0.1"}) {
        SCOPED_TRACE(host);
        const CliRun run =
            runCli({"--ns", host + ":" + port(), "list", "-r", "--max-depth", "8", "--json"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const nlohmann::json tree = nlohmann::json::parse(run.out, nullptr, false);
        const nlohmann::json up = bindingAt(tree, {"loop", "down", "up"});
        ASSERT_TRUE(up.is_object()) << run.out;
        EXPECT_EQ(up.value("link", ""), "(root)") << up.dump();
        EXPECT_FALSE(up.contains("bindings")) << up.dump();
        const nlohmann::json other = bindingAt(tree, {"loop", "other"});
        EXPECT_EQ(other.is_object() ? other.value("link", "") : "", "(root)") << run.out;
    }
    EXPECT_EQ(cli({"unbind", "loop/down/up"}).exitCode, 0);
    EXPECT_EQ(cli({"unbind", "loop/other"}).exitCode, 0);
}

}  // namespace
