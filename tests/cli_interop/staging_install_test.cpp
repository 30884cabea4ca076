// cmake --install into a staging prefix: every file where a Debian tool
// keeps it, and the installed programs run from there, quorvel-cli against
// omniNames.
#include "naming/version/quorvel_version.hpp"
#include "tests/cli/cli_runner.hpp"
#include "tests/naming_interop/naming_interop_support.hpp"
#include "tests/support/temp_folder.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::test;

namespace {

namespace fs = std::filesystem;

using StagingInstall = naming_interop::NamingInteropTest;

TEST_F(StagingInstall, InstalledProgramsRun) {
    const TempFolder scratch;
    const fs::path prefix = fs::path(scratch.path()) / "usr";
    const CliRun install = runProgram(
        {QUORVEL_CMAKE_COMMAND, "--install", QUORVEL_BUILD_DIR, "--prefix", prefix.string()});
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;

    for (const char* file : {
             "bin/quorvel-cli",
             "bin/quorvel",
             "share/man/man1/quorvel-cli.1.gz",
             "share/man/man1/quorvel.1.gz",
             "share/bash-completion/completions/quorvel-cli",
             "share/applications/quorvel.desktop",
             "share/icons/hicolor/scalable/apps/quorvel.svg",
             "share/icons/hicolor/48x48/apps/quorvel.png",
             "share/icons/hicolor/128x128/apps/quorvel.png",
             "share/metainfo/io.github.quorvel.Quorvel.metainfo.xml",
             "share/doc/quorvel-cli/copyright",
             "share/doc/quorvel/changelog.gz",
         }) {
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    }

    const std::string cli = (prefix / "bin/quorvel-cli").string();
    CliRun run = runProgram({cli, "--version"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, std::string("quorvel-cli ") + quorvel::kQuorvelVersion + "\n");
    // The console answers without a display.
    run = runProgram({(prefix / "bin/quorvel").string(), "--version"},
                     {"DISPLAY=", "QT_QPA_PLATFORM="});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, std::string("quorvel ") + quorvel::kQuorvelVersion + "\n");

    const std::string ns = "127.0.0.1:" + std::to_string(omniNames().port());
    run = runProgram({cli, "--ns", ns, "bind-new-context", "staged"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    run = runProgram({cli, "--ns", ns, "list"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("staged  context\n"), std::string::npos) << run.out;
}

}  // namespace
