// ior on the command line: decode, which needs no name server.
#include "naming/cli/cli_registration.hpp"

#include "naming/cli/cli_commands.hpp"

#include <CLI/CLI.hpp>

#include <memory>

namespace quorvel::naming::cli {

void registerIorCommands(CLI::App& app, CommandTable& commands) {
    CLI::App* ior = app.add_subcommand("ior", "Object references");
    ior->require_subcommand(1);
    const auto reference = std::make_shared<std::string>();
    addCommand(*ior, commands, "decode",
               "Type id, profiles, components (TLS ones field by field), the route of a call "
               "and corbaloc URL of REF (no network)",
               [reference](const CliOptions&) { return iorDecodeCommand(*reference); })
        ->add_option("REF", *reference, "An IOR, corbaloc or corbaname URL")
        ->required();
}

}  // namespace quorvel::naming::cli
