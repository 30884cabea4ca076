// The bash completion of quorvel-cli, run by bash as a shell with
// bash-completion would: commands, options and their values, and names
// from omniNames one level at a time, through --ns on the line or
// QUORVEL_NS; nothing without a target or from a server that does not
// answer.
#include "tests/cli/cli_runner.hpp"
#include "tests/naming_interop/naming_interop_support.hpp"
#include "tests/support/scripted_giop_server.hpp"
#include "tests/support/temp_folder.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::test;

namespace {

// Loads bash-completion where it is installed (unless PLAIN is set), then
// the script, and
// completes as bash would: the line up to the cursor, then its words (the
// last one the word under the cursor). The candidates one a line.
const char* const kCompleter = R"(
if [[ -z $PLAIN && -r /usr/share/bash-completion/bash_completion ]]; then
    source /usr/share/bash-completion/bash_completion
fi
source "$COMPLETION" || exit 9
complete -p quorvel-cli >&2 || exit 8
COMP_LINE=$1
shift
COMP_WORDS=("$@")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMP_POINT=${#COMP_LINE}
_quorvel_cli
printf '%s\n' "${COMPREPLY[@]}"
)";

class CliCompletion : public naming_interop::NamingInteropTest {
protected:
    // cpl/ctx/leaf and cpl/obj.k.
    void fill() {
        for (std::vector<std::string> args :
             {std::vector<std::string>{"bind-new-context", "-p", "cpl/ctx"},
              {"bind", "cpl/obj.k", omniNames().rootIor()},
              {"bind", "cpl/ctx/leaf", omniNames().rootIor()}}) {
            args.insert(args.begin(), {"--ns", "127.0.0.1:" + port()});
            const CliRun run = runCli(args);
            ASSERT_EQ(run.exitCode, 0) << run.err;
        }
    }

    // The candidates for words after the program, with environment; line
    // is what the words stand for (by default the words joined by blanks).
    std::set<std::string> complete(const std::vector<std::string>& words,
                                   std::vector<std::string> environment = {},
                                   std::string line = "") {
        if (line.empty()) {
            line = QUORVEL_CLI_PATH;
            for (const std::string& word : words) line += " " + word;
        } else {
            line = QUORVEL_CLI_PATH + (" " + line);
        }
        std::vector<std::string> argv = {"bash", "--norc",        "-c", kCompleter, "bash",
                                         line,   QUORVEL_CLI_PATH};
        argv.insert(argv.end(), words.begin(), words.end());
        environment.push_back("COMPLETION=" QUORVEL_COMPLETION_PATH);
        const CliRun run = runProgram(argv, environment, std::chrono::seconds(10));
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.err.find("complete -F _quorvel_cli quorvel-cli"), std::string::npos)
            << run.err;
        std::set<std::string> candidates;
        for (const std::string& line : linesOf(run.out)) {
            if (!line.empty()) candidates.insert(line);
        }
        return candidates;
    }
    // esc/sl\/ash (a "/" inside the id), esc/my app and esc/my dir, names
    // that the shell must get quoted.
    void fillQuoted() {
        for (std::vector<std::string> args : {std::vector<std::string>{"bind-new-context", "esc"},
                                              {"bind", "esc/sl\\/ash", omniNames().rootIor()},
                                              {"bind", "esc/my app", omniNames().rootIor()},
                                              {"bind-new-context", "esc/my dir"}}) {
            args.insert(args.begin(), {"--ns", "127.0.0.1:" + port()});
            const CliRun run = runCli(args);
            ASSERT_EQ(run.exitCode, 0) << run.err;
        }
    }
    std::string port() const { return std::to_string(omniNames().port()); }
    std::string nsVariable() const { return "QUORVEL_NS=127.0.0.1:" + port(); }
};

using Set = std::set<std::string>;

TEST_F(CliCompletion, CommandsOptionsAndValues) {
    EXPECT_EQ(complete({"res"}), (Set{"resolve", "resolve-str"}));
    EXPECT_EQ(complete({"bind-n"}), (Set{"bind-new-context"}));
    EXPECT_EQ(complete({"--gi"}), (Set{"--giop"}));
    EXPECT_EQ(complete({"--giop", ""}), (Set{"1.0", "1.1", "1.2"}));
    EXPECT_EQ(complete({"--giop", "1.2", "li"}), (Set{"list"}));
    EXPECT_EQ(complete({"list", "--re"}), (Set{"--recursive"}));
    EXPECT_EQ(complete({"ping", "--cou"}), (Set{"--count"}));
    EXPECT_EQ(complete({"ior", ""}), (Set{"decode"}));

    const TempFolder scratch;
    const std::string log = scratch.file("requests.log");
    std::ofstream(log) << "";
    EXPECT_EQ(complete({"--log", scratch.file("req")}), (Set{log}));
    EXPECT_EQ(complete({"--tls-"}), (Set{"--tls-ca", "--tls-cert", "--tls-key",
                                         "--tls-key-pass-file", "--tls-insecure"}));
    const std::string ca = scratch.file("ca.pem");
    std::ofstream(ca) << "";
    for (const char* option : {"--tls-ca", "--tls-cert", "--tls-key", "--tls-key-pass-file"}) {
        SCOPED_TRACE(option);
        EXPECT_EQ(complete({option, scratch.file("ca")}), (Set{ca}));
        // The file is the option's value, not the command.
        EXPECT_EQ(complete({option, ca, "li"}), (Set{"list"}));
    }
}

TEST_F(CliCompletion, NamesFromTheServer) {
    fill();
    const std::vector<std::string> env = {nsVariable()};
    EXPECT_EQ(complete({"resolve", "cp"}, env), (Set{"cpl/"}));
    EXPECT_EQ(complete({"resolve", "cpl/"}, env), (Set{"cpl/ctx/", "cpl/obj.k"}));
    EXPECT_EQ(complete({"unbind", "cpl/o"}, env), (Set{"cpl/obj.k"}));
    EXPECT_EQ(complete({"list", "cpl/ctx/"}, env), (Set{"cpl/ctx/leaf"}));
    EXPECT_EQ(complete({"resolve", "cpl/none/"}, env), Set{});
    // Only the NAME argument is a name: bind's REF is not.
    EXPECT_EQ(complete({"bind", "cpl/obj.k", "cp"}, env), Set{});

    // --ns on the line, split at the colon as bash splits words.
    EXPECT_EQ(complete({"--ns", "127.0.0.1", ":", port(), "list", "cpl/c"}, {},
                       "--ns 127.0.0.1:" + port() + " list cpl/c"),
              (Set{"cpl/ctx/"}));
    // The script alone, without bash-completion, puts host and port together too.
    EXPECT_EQ(complete({"--ns", "127.0.0.1", ":", port(), "list", "cpl/c"}, {"PLAIN=1"},
                       "--ns 127.0.0.1:" + port() + " list cpl/c"),
              (Set{"cpl/ctx/"}));
    EXPECT_EQ(complete({"resolve", "cpl/"}, {"PLAIN=1", nsVariable()}),
              (Set{"cpl/ctx/", "cpl/obj.k"}));
}

// Each candidate is quoted for the shell from the typed word on, so that
// the program gets the name back as it was listed; inside an open quote
// it goes as it is.
TEST_F(CliCompletion, NamesQuotedForTheShell) {
    fillQuoted();
    const std::vector<std::string> env = {nsVariable()};
    const struct {
        std::vector<std::string> words;  // as typed, quoting included
        Set candidates;
    } rows[] = {
        {{"resolve", "esc/s"}, {R"(esc/sl\\/ash)"}},
        {{"resolve", R"(esc/sl\\/)"}, {R"(esc/sl\\/ash)"}},
        {{"resolve", R"(esc/sl\\/ash)"}, {R"(esc/sl\\/ash)"}},
        {{"resolve", "esc/my"}, {R"(esc/my\ app)", R"(esc/my\ dir/)"}},
        {{"resolve", R"(esc/my\ a)"}, {R"(esc/my\ app)"}},
        {{"unbind", R"(esc/my" "a)"}, {R"(esc/my" "app)"}},
        {{"resolve", "'esc/my a"}, {"esc/my app"}},
        {{"resolve", R"("esc/sl\/)"}, {R"(esc/sl\/ash)"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.words.back());
        EXPECT_EQ(complete(row.words, env), row.candidates);
    }
    EXPECT_EQ(complete({"resolve", "esc/my"}, {"PLAIN=1", nsVariable()}),
              (Set{R"(esc/my\ app)", R"(esc/my\ dir/)"}));
}

TEST_F(CliCompletion, NothingWithoutAnAnsweringServer) {
    EXPECT_EQ(complete({"resolve", "cp"}), Set{});
    ScriptedGiopServer silent;
    silent.setHandler([](const RecordedRequest&) { return ScriptedReply::silence(); });
    const std::string address = "127.0.0.1:" + std::to_string(silent.port());
    EXPECT_EQ(complete({"resolve", "cp"}, {"QUORVEL_NS=" + address}), Set{});
}

}  // namespace
