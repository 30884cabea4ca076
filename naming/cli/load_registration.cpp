// load on the command line: the operation, its pace and length, and
// --merge, which reads reports instead of calling a name server.
#include "naming/cli/cli_registration.hpp"

#include "naming/cli/cli_commands.hpp"
#include "naming/cli/cli_session.hpp"
#include "naming/workload/load_operation.hpp"

#include <CLI/CLI.hpp>

#include <limits>
#include <memory>

namespace quorvel::naming::cli {

void registerLoadCommand(CLI::App& app, CommandTable& commands) {
    const auto settings = std::make_shared<LoadSettings>();
    CLI::App* load = addCommand(
        app, commands, "load",
        "Load the name server with one operation, closed loop or at --rate, and report calls/s, "
        "latency percentiles and errors; exit 3 when more calls fail than --max-errors",
        [settings](const CliOptions& options) {
            if (!settings->merge.empty()) return loadMergeCommand(*settings);
            CliSession session(options);
            return loadCommand(session, *settings);
        });
    load->add_option("--op", settings->operation,
                     "resolve (NAME, or the run's own --bindings objects), resolve-str, list "
                     "(a context of --bindings bindings), bind-unbind (names of each thread's "
                     "own) or mixed (90 % resolve, 10 % bind and unbind)")
        ->check(CLI::IsMember(workload::operationTexts()))
        ->capture_default_str();
    load->add_option("--threads", settings->threads, "Threads calling at once")
        ->check(CLI::Range(1, 1024))
        ->capture_default_str();
    CLI::Option* duration = load->add_option("--duration", settings->durationSeconds,
                                             "Seconds measured, after the warm-up (10 by default)")
                                ->check(CLI::Range(0.001, 86400.0));
    load->add_option("--calls", settings->calls, "Calls measured, after the warm-up")
        ->check(CLI::Range(uint64_t{1}, std::numeric_limits<uint64_t>::max()))
        ->excludes(duration);
    load->add_option("--rate", settings->rate,
                     "Calls per second in all, each timed from when it was due (open loop); "
                     "without it each thread calls as fast as its replies come")
        ->check(CLI::Range(0.001, 10'000'000.0));
    load->add_option("--warmup", settings->warmupSeconds, "Seconds of calls not measured, first")
        ->check(CLI::Range(0.0, 3600.0))
        ->capture_default_str();
    load->add_option("--name", settings->name,
                     "A name to resolve or context to list instead of the run's own");
    load->add_option("--bindings", settings->bindings,
                     "Objects the run binds in its scratch context for resolve, resolve-str, "
                     "list and mixed")
        ->check(CLI::Range(1, 100'000))
        ->capture_default_str();
    load->add_option("--max-errors", settings->maxErrors, "Failed calls allowed before exit code 3")
        ->capture_default_str();
    load->add_option("--merge", settings->merge,
                     "Print the combined report of JSON reports of runs made at the same time "
                     "(REPORT.json ...), instead of a run")
        ->check(CLI::ExistingFile);
}

}  // namespace quorvel::naming::cli
