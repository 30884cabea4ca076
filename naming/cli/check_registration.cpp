// check on the command line: --only, --scale, --keep.
#include "naming/cli/cli_registration.hpp"

#include "naming/check/check_runner.hpp"
#include "naming/check/check_table.hpp"
#include "naming/cli/cli_commands.hpp"

#include <CLI/CLI.hpp>

#include <memory>

namespace quorvel::naming::cli {

void registerCheckCommand(CLI::App& app, CommandTable& commands) {
    const auto settings = std::make_shared<check::CheckSettings>();
    CLI::App* check =
        addSessionCommand(app, commands, "check",
                          "Run a battery of CosNaming behaviours inside a scratch "
                          "context of its own; exit 1 when one fails",
                          [settings](CliSession& s) { return checkCommand(s, *settings); });
    check->add_option("--only", settings->only, "Run only these checks (ID,ID,...)")
        ->delimiter(',')
        ->check([](const std::string& id) {
            return check::findCheck(id) ? std::string() : "no check has the id " + id;
        });
    check->add_option("--scale", settings->scale, "Bindings of the check scale.list")
        ->check(CLI::Range(1, check::kMaxCheckScale))
        ->capture_default_str();
    check->add_flag("--keep", settings->keep, "Leave the scratch context in place");
}

}  // namespace quorvel::naming::cli
