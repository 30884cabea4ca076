// quorvel-cli load against a real omniNames, run as a program: every
// operation runs without errors and leaves the root as it was, with the
// run's own scratch context and with a name of the user's.
#include "tests/cli/cli_runner.hpp"
#include "tests/naming_interop/naming_interop_support.hpp"

#include <nlohmann/json.hpp>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::test;

namespace {

using naming_interop::contentsOf;
using naming_interop::makeName;

class CliLoadOmniNames : public naming_interop::NamingInteropTest {
protected:
    std::string target() const { return "127.0.0.1:" + std::to_string(omniNames().port()); }
};

TEST_F(CliLoadOmniNames, EveryOperationLeavesTheRootAsItWas) {
    root()->bind(makeName({{"before", "run"}}), anObject());
    const auto listed = root()->bindNewContext(makeName({{"listed"}}));
    for (int i = 0; i < 120; ++i) listed->bind(makeName({{"o" + std::to_string(i)}}), anObject());
    const auto before = contentsOf(*root());
    struct Row {
        std::vector<std::string> args;
    };
    const std::vector<Row> rows = {
        {{"--op", "resolve"}},
        {{"--op", "resolve", "--name", "before.run"}},
        {{"--op", "resolve-str", "--bindings", "20"}},
        {{"--op", "resolve-str", "--name", "before.run"}},
        {{"--op", "list", "--bindings", "150"}},
        {{"--op", "list", "--name", "listed"}},
        {{"--op", "bind-unbind"}},
        {{"--op", "mixed", "--name", "before.run"}},
        {{"--op", "mixed", "--rate", "2000"}},
    };
    for (const Row& row : rows) {
        std::vector<std::string> args = {"--ns",       target(), "load",     "--threads", "4",
                                         "--duration", "0.4",    "--warmup", "0.1",       "--json"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        std::string shown;
        for (const std::string& arg : row.args) shown += arg + " ";
        SCOPED_TRACE(shown);
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const nlohmann::json report = nlohmann::json::parse(run.out, nullptr, false);
        ASSERT_TRUE(report.is_object()) << run.out;
        EXPECT_GT(report["calls"].get<uint64_t>(), 0u);
        EXPECT_EQ(report["errors"]["count"], 0) << report["errors"].dump();
        EXPECT_EQ(report["server"]["port"], omniNames().port());
        EXPECT_EQ(contentsOf(*root()), before);
    }
}

}  // namespace
