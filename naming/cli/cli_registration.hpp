// How the commands join the command line: each group registers its own
// subcommands and options, bound to arguments of its own that its runs
// keep alive, and leaves in the table how each runs once parsed.
// runQuorvelCli (cli_app.cpp) calls the registrations in the order of the
// help and runs the one parsed under its trap.
#pragma once

#include "naming/cli/command_output.hpp"

#include <functional>
#include <string>
#include <vector>

namespace CLI {
class App;
}  // namespace CLI

namespace quorvel::naming::cli {

struct CliOptions;
class CliSession;

using CommandRun = std::function<CommandOutput(const CliOptions&)>;
using SessionCommandRun = std::function<CommandOutput(CliSession&)>;

struct RegisteredCommand {
    CLI::App* subcommand = nullptr;
    std::string label;  // the command as typed ("ior decode"), for its error line
    CommandRun run;
};
using CommandTable = std::vector<RegisteredCommand>;

// A subcommand of parent that runs on the common options alone.
CLI::App* addCommand(CLI::App& parent, CommandTable& commands, const std::string& name,
                     const std::string& description, CommandRun run);
// A subcommand that runs in a session started from the common options.
CLI::App* addSessionCommand(CLI::App& parent, CommandTable& commands, const std::string& name,
                            const std::string& description, SessionCommandRun run);

// A session command of one text: addArgument binds it on the subcommand
// (as the positional NAME, STRING, ...), run gets it.
void addTextCommand(CLI::App& parent, CommandTable& commands, const std::string& name,
                    const std::string& description,
                    CommandOutput (*run)(CliSession&, const std::string&),
                    void (*addArgument)(CLI::App&, std::string&));

void registerListCommand(CLI::App& app, CommandTable& commands);
// resolve, bind and its three siblings, new-context, bind-new-context,
// unbind, destroy, remove.
void registerContextCommands(CLI::App& app, CommandTable& commands);
// to-string, to-name, to-url, resolve-str.
void registerStringCommands(CLI::App& app, CommandTable& commands);
// ior and its decode.
void registerIorCommands(CLI::App& app, CommandTable& commands);
void registerPingCommand(CLI::App& app, CommandTable& commands);
void registerCheckCommand(CLI::App& app, CommandTable& commands);
void registerLoadCommand(CLI::App& app, CommandTable& commands);
// complete-name, for the bash completion; not listed in the help.
void registerCompleteNameCommand(CLI::App& app, CommandTable& commands);

}  // namespace quorvel::naming::cli
