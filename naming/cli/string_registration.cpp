// The string commands on the command line: to-string, to-name, to-url,
// resolve-str.
#include "naming/cli/cli_registration.hpp"

#include "naming/cli/cli_commands.hpp"

#include <CLI/CLI.hpp>

#include <memory>

namespace quorvel::naming::cli {

namespace {

void addStringName(CLI::App& command, std::string& text) {
    command.add_option("STRING", text, "The stringified name")->required();
}

void addToStringCommand(CLI::App& app, CommandTable& commands) {
    const auto idsAndKinds = std::make_shared<std::vector<std::string>>();
    CLI::App* toString = addSessionCommand(
        app, commands, "to-string", "The stringified name of the components ID KIND ...",
        [idsAndKinds](CliSession& s) { return toStringCommand(s, *idsAndKinds); });
    toString->add_option("ID KIND", *idsAndKinds, "Pairs of id and kind")->required();
    // After the parse, so that help and the other checks come first.
    toString->callback([idsAndKinds] {
        if (idsAndKinds->size() % 2 != 0) {
            throw CLI::ValidationError("ID KIND", "ids and kinds come in pairs");
        }
    });
}

struct ToUrlArguments {
    std::string address;
    std::string text;
};

void addToUrlCommand(CLI::App& app, CommandTable& commands) {
    const auto arguments = std::make_shared<ToUrlArguments>();
    CLI::App* toUrl =
        addSessionCommand(app, commands, "to-url",
                          "A corbaname URL of ADDRESS and STRING, made by the server",
                          [arguments](CliSession& s) {
                              return toUrlCommand(s, arguments->address, arguments->text);
                          });
    toUrl->add_option("ADDRESS", arguments->address, "A corbaloc address, e.g. :host:2809")
        ->required();
    addStringName(*toUrl, arguments->text);
}

}  // namespace

void registerStringCommands(CLI::App& app, CommandTable& commands) {
    addToStringCommand(app, commands);
    addTextCommand(app, commands, "to-name",
                   "The components of a stringified name, as the server reads it", toNameCommand,
                   addStringName);
    addToUrlCommand(app, commands);
    addTextCommand(app, commands, "resolve-str",
                   "Type id and IOR of the object a stringified name names", resolveStrCommand,
                   addStringName);
}

}  // namespace quorvel::naming::cli
