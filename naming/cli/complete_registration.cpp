// complete-name on the command line, for the bash completion; not listed
// in the help.
#include "naming/cli/cli_registration.hpp"

#include "naming/cli/cli_commands.hpp"

#include <CLI/CLI.hpp>

#include <memory>

namespace quorvel::naming::cli {

void registerCompleteNameCommand(CLI::App& app, CommandTable& commands) {
    const auto partial = std::make_shared<std::string>();
    addSessionCommand(app, commands, "complete-name", "",
                      [partial](CliSession& s) { return completeNameCommand(s, *partial); })
        ->group("")
        ->add_option("PARTIAL", *partial, "A name typed in part");
}

}  // namespace quorvel::naming::cli
