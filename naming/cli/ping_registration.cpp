// ping on the command line: REF and --count.
#include "naming/cli/cli_registration.hpp"

#include "naming/cli/cli_commands.hpp"

#include <CLI/CLI.hpp>

#include <memory>

namespace quorvel::naming::cli {

namespace {

struct PingArguments {
    std::string reference;  // "": the root context
    int32_t count = 5;
};

}  // namespace

void registerPingCommand(CLI::App& app, CommandTable& commands) {
    const auto arguments = std::make_shared<PingArguments>();
    CLI::App* ping = addSessionCommand(
        app, commands, "ping",
        "_non_existent COUNT times, with round trips (the root context by default)",
        [arguments](CliSession& s) {
            return pingCommand(s, arguments->reference, arguments->count);
        });
    ping->add_option("REF", arguments->reference, "The object: IOR, corbaloc or corbaname URL");
    ping->add_option("-c,--count", arguments->count, "Number of calls")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
}

}  // namespace quorvel::naming::cli
