#include "naming/cli/cli_registration.hpp"

#include "naming/cli/cli_session.hpp"

#include <CLI/CLI.hpp>

#include <memory>
#include <utility>

namespace quorvel::naming::cli {

CLI::App* addCommand(CLI::App& parent, CommandTable& commands, const std::string& name,
                     const std::string& description, CommandRun run) {
    CLI::App* subcommand = parent.add_subcommand(name, description);
    const std::string label =
        parent.get_parent() == nullptr ? name : parent.get_name() + " " + name;
    commands.push_back({subcommand, label, std::move(run)});
    return subcommand;
}

CLI::App* addSessionCommand(CLI::App& parent, CommandTable& commands, const std::string& name,
                            const std::string& description, SessionCommandRun run) {
    return addCommand(parent, commands, name, description,
                      [run = std::move(run)](const CliOptions& options) {
                          CliSession session(options);
                          return run(session);
                      });
}

void addTextCommand(CLI::App& parent, CommandTable& commands, const std::string& name,
                    const std::string& description,
                    CommandOutput (*run)(CliSession&, const std::string&),
                    void (*addArgument)(CLI::App&, std::string&)) {
    const auto text = std::make_shared<std::string>();
    addArgument(*addSessionCommand(parent, commands, name, description,
                                   [text, run](CliSession& s) { return run(s, *text); }),
                *text);
}

}  // namespace quorvel::naming::cli
