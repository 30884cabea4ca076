// The context commands on the command line, in the order of the help:
// resolve, the bind variants, new-context, bind-new-context, unbind,
// destroy, remove.
#include "naming/cli/cli_registration.hpp"

#include "naming/cli/cli_commands.hpp"

#include <CLI/CLI.hpp>

#include <memory>

namespace quorvel::naming::cli {

namespace {

void addName(CLI::App& command, std::string& name) {
    command.add_option("NAME", name, "The name")->required();
}

struct BindArguments {
    std::string name;
    std::string object;
};

void addBindCommand(CLI::App& app, CommandTable& commands, const BindVariant& variant) {
    const auto arguments = std::make_shared<BindArguments>();
    const std::string what = variant.context ? "the naming context REF" : "REF";
    CLI::App* bind =
        addSessionCommand(app, commands, variant.command,
                          variant.replaces
                              ? "Bind " + what + " under NAME, replacing a binding there"
                              : "Bind " + what + " under NAME; AlreadyBound when NAME is taken",
                          [arguments, &variant](CliSession& s) {
                              return bindCommand(s, variant, arguments->name, arguments->object);
                          });
    addName(*bind, arguments->name);
    bind->add_option("REF", arguments->object,
                     variant.context ? "A naming context: IOR, corbaloc or corbaname URL"
                                     : "The object: IOR, corbaloc or corbaname URL")
        ->required();
}

struct BindNewContextArguments {
    std::string name;
    bool parents = false;
};

void addBindNewContextCommand(CLI::App& app, CommandTable& commands) {
    const auto arguments = std::make_shared<BindNewContextArguments>();
    CLI::App* bindNew =
        addSessionCommand(app, commands, "bind-new-context", "Make a new context bound under NAME",
                          [arguments](CliSession& s) {
                              return bindNewContextCommand(s, arguments->name, arguments->parents);
                          });
    addName(*bindNew, arguments->name);
    bindNew->add_flag("-p,--parents", arguments->parents,
                      "Make missing contexts on the way, as mkdir -p");
}

}  // namespace

void registerContextCommands(CLI::App& app, CommandTable& commands) {
    addTextCommand(app, commands, "resolve", "Type id and IOR of the object bound under NAME",
                   resolveCommand, addName);
    for (const BindVariant& variant : kBindVariants) addBindCommand(app, commands, variant);
    addSessionCommand(app, commands, "new-context", "Make a new, unbound context and print its IOR",
                      newContextCommand);
    addBindNewContextCommand(app, commands);
    addTextCommand(app, commands, "unbind", "Remove the binding NAME", unbindCommand, addName);
    addTextCommand(app, commands, "destroy",
                   "Destroy the context bound under NAME, then unbind it (NotEmpty when it "
                   "holds bindings)",
                   destroyCommand, addName);
    addTextCommand(app, commands, "remove",
                   "Unbind the object bound under NAME; a context is destroyed, then unbound "
                   "(NotEmpty when it holds bindings)",
                   removeCommand, addName);
}

}  // namespace quorvel::naming::cli
