// check on the command line: --only, --scale, --keep, --threads,
// --restart-cmd, --junit.
#include "naming/cli/cli_registration.hpp"

#include "naming/check/check_runner.hpp"
#include "naming/check/check_table.hpp"
#include "naming/cli/cli_commands.hpp"

#include <CLI/CLI.hpp>

#include <memory>

namespace quorvel::naming::cli {

void registerCheckCommand(CLI::App& app, CommandTable& commands) {
    const auto settings = std::make_shared<check::CheckSettings>();
    const auto junit = std::make_shared<std::string>();
    CLI::App* check = addSessionCommand(app, commands, "check",
                                        "Run a battery of CosNaming behaviours inside a scratch "
                                        "context of its own; exit 1 when one fails",
                                        [settings, junit](CliSession& s) {
                                            return checkCommand(s, *settings, *junit);
                                        });
    check->add_option("--only", settings->only, "Run only these checks (ID,ID,...)")
        ->delimiter(',')
        ->check([](const std::string& id) {
            return check::findCheck(id) ? std::string() : "no check has the id " + id;
        });
    check->add_option("--scale", settings->scale, "Bindings of the check scale.list")
        ->check(CLI::Range(1, check::kMaxCheckScale))
        ->capture_default_str();
    check->add_flag("--keep", settings->keep, "Leave the scratch context in place");
    check
        ->add_option("--threads", settings->threads,
                     "Callers at once in the race checks, on one ORB")
        ->check(CLI::Range(check::kMinRaceThreads, check::kMaxRaceThreads))
        ->capture_default_str();
    check
        ->add_option("--restart-cmd", settings->restartCommand,
                     "Shell command that restarts the server, for persist.restart (which "
                     "SKIPs without it); its output goes to standard error")
        ->type_name("CMD");
    check
        ->add_option("--junit", *junit,
                     "Also write the report as JUnit XML to FILE; - writes it to standard "
                     "output in place of the text report")
        ->type_name("FILE|-");
}

}  // namespace quorvel::naming::cli
