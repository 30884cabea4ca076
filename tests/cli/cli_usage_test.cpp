// The program's help and its answers to bad usage, run as a program.
#include "tests/cli/cli_runner.hpp"

#include <gtest/gtest.h>

using namespace quorvel::test;

namespace {

TEST(CliUsage, HelpAndBadUsage) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* inOut;  // expected in standard output, or nullptr
        const char* inErr;  // expected in standard error, or nullptr
    };
    const Case cases[] = {
        {{"--help"}, 0, "bind-new-context", nullptr},
        {{"list", "--help"}, 0, "--max-depth", nullptr},
        {{"ping", "--help"}, 0, "--count", nullptr},
        {{"ior", "decode", "--help"}, 0, "REF", nullptr},
        {{"remove", "--help"}, 0, "a context is destroyed, then unbound", nullptr},
        {{}, 2, nullptr, "subcommand"},
        {{"frobnicate"}, 2, nullptr, nullptr},
        {{"--giop", "1.3", "list"}, 2, nullptr, "1.3"},
        {{"list", "--giop", "2.0"}, 2, nullptr, "2.0"},
        {{"list", "--batch", "-1"}, 2, nullptr, nullptr},
        {{"list", "-r", "--jobs", "0"}, 2, nullptr, "--jobs"},
        {{"list", "-r", "--jobs", "65"}, 2, nullptr, "--jobs"},
        {{"--timeout", "0", "list"}, 2, nullptr, nullptr},
        {{"--hexdump", "list"}, 2, nullptr, "--log"},
        {{"to-string", "a", "b", "c"}, 2, nullptr, "pairs"},
        {{"to-string", "a", "b", "c", "--help"}, 0, "Pairs of id and kind", nullptr},
        {{"resolve"}, 2, nullptr, "NAME"},
        {{"--ns", "host:port", "list"}, 2, nullptr, "\"port\" is not a port number"},
        {{"ior", "decode", "IOR:0"}, 3, nullptr, "Error 0x80040002 ior decode"},
        {{"ior", "decode", "nothing"}, 3, nullptr, "not an IOR"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& arg : c.args) joined += arg + " ";
        SCOPED_TRACE(joined);
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        if (c.inOut) {
            EXPECT_NE(run.out.find(c.inOut), std::string::npos) << run.out;
        }
        if (c.inErr) {
            EXPECT_NE(run.err.find(c.inErr), std::string::npos) << run.err;
        }
        if (c.exitCode == 3) {  // a failed command is one line on standard error
            EXPECT_EQ(linesOf(run.err).size(), 1u) << run.err;
        }
    }
}

}  // namespace
