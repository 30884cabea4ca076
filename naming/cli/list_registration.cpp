// list on the command line: NAME and the options of the listing.
#include "naming/cli/cli_registration.hpp"

#include "naming/cli/cli_commands.hpp"

#include <CLI/CLI.hpp>

#include <limits>
#include <memory>

namespace quorvel::naming::cli {

void registerListCommand(CLI::App& app, CommandTable& commands) {
    const auto options = std::make_shared<ListOptions>();
    CLI::App* list =
        addSessionCommand(app, commands, "list",
                          "List the bindings of a context (the root by default)",
                          [options](CliSession& s) { return listCommand(s, *options); });
    list->add_option("NAME", options->name, "The context to list");
    list->add_flag("-r,--recursive", options->recursive,
                   "Draw the tree below it; each context is listed once, others are links");
    list->add_option("--max-depth", options->maxDepth, "Levels to draw (implies --recursive)")
        ->check(CLI::Range(1, std::numeric_limits<int32_t>::max()));
    list->add_option("--batch", options->batch,
                     "Bindings per list/next_n call; 0 asks for all in one call")
        ->check(CLI::Range(0, std::numeric_limits<int32_t>::max()))
        ->capture_default_str();
    list->add_flag("--ior", options->iors, "Show the IOR of every binding");
    list->add_option("--jobs", options->jobs,
                     "Contexts listed at once with --recursive; the output is that of --jobs 1")
        ->check(CLI::Range(1, kMaxListJobs))
        ->capture_default_str();
    // --max-depth implies --recursive; set after the parse.
    list->callback([options] {
        if (options->maxDepth > 0) options->recursive = true;
    });
}

}  // namespace quorvel::naming::cli
