#include "naming/cli/cli_app.hpp"

#include "naming/check/check_runner.hpp"
#include "naming/check/check_table.hpp"
#include "naming/cli/cli_commands.hpp"
#include "naming/cli/cli_session.hpp"
#include "naming/cli/cli_target.hpp"
#include "naming/tree/exception_members.hpp"
#include "naming/workload/load_operation.hpp"
#include "orb/base/orb_error.hpp"
#include "orb/base/orb_error_line.hpp"
#include "orb/base/orb_globals.hpp"
#include "naming/version/quorvel_version.hpp"

#include <CLI/CLI.hpp>

#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::naming::cli {

namespace {

int exitCodeFor(int32_t number) {
    return number == orb::OrbErrorNumber::kUserException ? CliExit::kUserException : CliExit::kSystem;
}

struct Arguments {
    std::string name;
    std::string object;
    std::string text;
    std::string address;
    std::vector<std::string> idsAndKinds;
    bool parents = false;
    ListOptions list;
    int32_t count = 5;
    check::CheckSettings check;
    LoadSettings load;
};

using Command = std::function<CommandOutput(CliSession&)>;

// Runs one command under the program's one trap: a failure is shown as
// one line on err (number, source chain, description), and in JSON also
// as the document on out.
int runTrapped(const std::string& label, const CliOptions& options,
               const std::function<CommandOutput()>& command, std::ostream& out,
               std::ostream& err) {
    orb::OrbGlobals& globals = orb::OrbGlobals::instance();
    int code = CliExit::kOk;
    tree::ExceptionMembers members;  // of a naming user exception
    globals.setErrorPresenter([&](int32_t number, const std::string& source,
                                  const std::string& description) {
        code = exitCodeFor(number);
        std::string line;
        const std::string hex = orb::orbHexText(static_cast<uint32_t>(number));
        appendLine(line, orb::orbErrorLine(number, source, description) + members.text);
        err << line << std::flush;
        if (options.json) {
            nlohmann::json document = {
                {"error", {{"number", hex}, {"source", source}, {"description", description}}},
                {"exit_code", code}};
            if (!members.json.is_null()) document["error"]["exception"] = members.json;
            out << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
                << std::endl;
        }
    });
    try {
        const CommandOutput output = command();
        if (options.json) {
            out << output.data.dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
                << std::endl;
        } else {
            out << (options.quiet && output.quiet ? *output.quiet : output.text) << std::flush;
        }
        code = output.exitCode;
        if (!output.failure.empty()) {
            std::string line;
            appendLine(line, label + ": " + output.failure);
            err << line << std::flush;
        }
    } catch (const CliUsageError& e) {
        err << "Error: " << e.what() << std::endl;
        code = CliExit::kUsage;
    } catch (const orb::OrbUserException& error) {
        members = tree::exceptionMembers(error);
        globals.showError(label);
    } catch (...) {
        globals.showError(label);
    }
    globals.setErrorPresenter(nullptr);
    return code;
}

void addCommonOptions(CLI::App& app, CliOptions& options) {
    app.add_option("--ns", options.ns,
                   "Name server: host[:port] (port 2809 by default), a corbaloc or corbaname "
                   "URL, or an IOR; else $QUORVEL_NS, else localhost:2809");
    app.add_option("--giop", options.giop, "GIOP version for a host[:port] target")
        ->check(CLI::IsMember({"1.0", "1.1", "1.2"}))
        ->capture_default_str();
    app.add_option("--timeout", options.timeoutMs,
                   "Deadline of every call in milliseconds, connecting included")
        ->check(CLI::Range(1, std::numeric_limits<int32_t>::max()))
        ->capture_default_str();
    app.add_flag("--json", options.json, "Print the result as one JSON document");
    app.add_flag("-q,--quiet", options.quiet,
                 "Print only the essential datum: the IOR of resolve, resolve-str, new-context "
                 "and bind-new-context, nothing for bind, unbind and the like");
    CLI::Option* log = app.add_option("--log", options.logFile, "Log every request to FILE");
    app.add_flag("--hexdump", options.hexDump, "Hex dumps of every message in the log")->needs(log);
}

}  // namespace

int runQuorvelCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app{
        "quorvel-cli: a CORBA Naming Service from the command line. Names are "
        "stringified names (a/b.kind/c, \\ escapes / . and \\).",
        "quorvel-cli"};
    app.footer(
        "Exit codes: 0 success; 1 a CosNaming user exception (NotFound, AlreadyBound, "
        "NotEmpty, InvalidName, CannotProceed, InvalidAddress); 2 bad usage; 3 a system "
        "exception or transport failure.");
    app.set_version_flag("--version", std::string("quorvel-cli ") + kQuorvelVersion);
    app.set_help_all_flag("--help-all", "Print the help of every command and exit");
    app.fallthrough();
    app.require_subcommand(1);
    CliOptions options;
    addCommonOptions(app, options);
    Arguments a;
    std::map<CLI::App*, std::pair<std::string, Command>> commands;
    auto command = [&](const std::string& name, const std::string& description, Command run) {
        CLI::App* sub = app.add_subcommand(name, description);
        commands[sub] = {name, std::move(run)};
        return sub;
    };

    auto* list = command("list", "List the bindings of a context (the root by default)",
                         [&](CliSession& s) { return listCommand(s, a.list); });
    list->add_option("NAME", a.list.name, "The context to list");
    list->add_flag("-r,--recursive", a.list.recursive,
                   "Draw the tree below it; each context is listed once, others are links");
    list->add_option("--max-depth", a.list.maxDepth, "Levels to draw (implies --recursive)")
        ->check(CLI::Range(1, std::numeric_limits<int32_t>::max()));
    list->add_option("--batch", a.list.batch,
                     "Bindings per list/next_n call; 0 asks for all in one call")
        ->check(CLI::Range(0, std::numeric_limits<int32_t>::max()))
        ->capture_default_str();
    list->add_flag("--ior", a.list.iors, "Show the IOR of every binding");
    list->add_option("--jobs", a.list.jobs,
                     "Contexts listed at once with --recursive; the output is that of --jobs 1")
        ->check(CLI::Range(1, kMaxListJobs))
        ->capture_default_str();

    command("resolve", "Type id and IOR of the object bound under NAME",
            [&](CliSession& s) { return resolveCommand(s, a.name); })
        ->add_option("NAME", a.name, "The name")
        ->required();
    for (const char* operation : {"bind", "rebind", "bind-context", "rebind-context"}) {
        const std::string op = operation;
        const bool context = op.find("context") != std::string::npos;
        const std::string what = context ? "the naming context REF" : "REF";
        auto* sub =
            command(op,
                    op.rfind("re", 0) == 0
                        ? "Bind " + what + " under NAME, replacing a binding there"
                        : "Bind " + what + " under NAME; AlreadyBound when NAME is taken",
                    [&, op](CliSession& s) { return bindCommand(s, op, a.name, a.object); });
        sub->add_option("NAME", a.name, "The name")->required();
        sub->add_option("REF", a.object,
                        context ? "A naming context: IOR, corbaloc or corbaname URL"
                                : "The object: IOR, corbaloc or corbaname URL")
            ->required();
    }
    command("new-context", "Make a new, unbound context and print its IOR",
            [&](CliSession& s) { return newContextCommand(s); });
    auto* bindNew =
        command("bind-new-context", "Make a new context bound under NAME",
                [&](CliSession& s) { return bindNewContextCommand(s, a.name, a.parents); });
    bindNew->add_option("NAME", a.name, "The name")->required();
    bindNew->add_flag("-p,--parents", a.parents, "Make missing contexts on the way, as mkdir -p");
    command("unbind", "Remove the binding NAME",
            [&](CliSession& s) { return unbindCommand(s, a.name); })
        ->add_option("NAME", a.name, "The name")
        ->required();
    command("destroy",
            "Destroy the context bound under NAME, then unbind it (NotEmpty when it "
            "holds bindings)",
            [&](CliSession& s) { return destroyCommand(s, a.name); })
        ->add_option("NAME", a.name, "The name")
        ->required();
    command("remove",
            "Unbind the object bound under NAME; a context is destroyed, then unbound "
            "(NotEmpty when it holds bindings)",
            [&](CliSession& s) { return removeCommand(s, a.name); })
        ->add_option("NAME", a.name, "The name")
        ->required();

    command("to-string", "The stringified name of the components ID KIND ...",
            [&](CliSession& s) { return toStringCommand(s, a.idsAndKinds); })
        ->add_option("ID KIND", a.idsAndKinds, "Pairs of id and kind")
        ->required();
    command("to-name", "The components of a stringified name, as the server reads it",
            [&](CliSession& s) { return toNameCommand(s, a.text); })
        ->add_option("STRING", a.text, "The stringified name")
        ->required();
    auto* toUrl = command("to-url", "A corbaname URL of ADDRESS and STRING, made by the server",
                          [&](CliSession& s) { return toUrlCommand(s, a.address, a.text); });
    toUrl->add_option("ADDRESS", a.address, "A corbaloc address, e.g. :host:2809")->required();
    toUrl->add_option("STRING", a.text, "The stringified name")->required();
    command("resolve-str", "Type id and IOR of the object a stringified name names",
            [&](CliSession& s) { return resolveStrCommand(s, a.text); })
        ->add_option("STRING", a.text, "The stringified name")
        ->required();

    CLI::App* ior = app.add_subcommand("ior", "Object references");
    ior->require_subcommand(1);
    CLI::App* decode = ior->add_subcommand(
        "decode", "Type id, profiles, components and corbaloc URL of REF (no network)");
    decode->add_option("REF", a.object, "An IOR, corbaloc or corbaname URL")->required();

    auto* ping = command("ping",
                         "_non_existent COUNT times, with round trips (the root "
                         "context by default)",
                         [&](CliSession& s) { return pingCommand(s, a.object, a.count); });
    ping->add_option("REF", a.object, "The object: IOR, corbaloc or corbaname URL");
    ping->add_option("-c,--count", a.count, "Number of calls")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();

    auto* check = command("check",
                          "Run a battery of CosNaming behaviours inside a scratch context of "
                          "its own; exit 1 when one fails",
                          [&](CliSession& s) { return checkCommand(s, a.check); });
    check->add_option("--only", a.check.only, "Run only these checks (ID,ID,...)")
        ->delimiter(',')
        ->check([](const std::string& id) {
            return check::findCheck(id) ? std::string() : "no check has the id " + id;
        });
    check->add_option("--scale", a.check.scale, "Bindings of the check scale.list")
        ->check(CLI::Range(1, check::kMaxCheckScale))
        ->capture_default_str();
    check->add_flag("--keep", a.check.keep, "Leave the scratch context in place");
    auto* load = command("load",
                         "Load the name server with one operation, closed loop or at --rate, "
                         "and report calls/s, latency percentiles and errors; exit 3 when more "
                         "calls fail than --max-errors",
                         [&](CliSession& s) { return loadCommand(s, a.load); });
    load->add_option("--op", a.load.operation,
                     "resolve (NAME, or the run's own --bindings objects), resolve-str, list "
                     "(a context of --bindings bindings), bind-unbind (names of each thread's "
                     "own) or mixed (90 % resolve, 10 % bind and unbind)")
        ->check(CLI::IsMember(workload::operationTexts()))
        ->capture_default_str();
    load->add_option("--threads", a.load.threads, "Threads calling at once")
        ->check(CLI::Range(1, 1024))
        ->capture_default_str();
    CLI::Option* duration =
        load->add_option("--duration", a.load.durationSeconds,
                         "Seconds measured, after the warm-up (10 by default)")
            ->check(CLI::Range(0.001, 86400.0));
    load->add_option("--calls", a.load.calls, "Calls measured, after the warm-up")
        ->check(CLI::Range(uint64_t{1}, std::numeric_limits<uint64_t>::max()))
        ->excludes(duration);
    load->add_option("--rate", a.load.rate,
                     "Calls per second in all, each timed from when it was due (open loop); "
                     "without it each thread calls as fast as its replies come")
        ->check(CLI::Range(0.001, 10'000'000.0));
    load->add_option("--warmup", a.load.warmupSeconds, "Seconds of calls not measured, first")
        ->check(CLI::Range(0.0, 3600.0))
        ->capture_default_str();
    load->add_option("--name", a.load.name,
                     "A name to resolve or context to list instead of the run's own");
    load->add_option("--bindings", a.load.bindings,
                     "Objects the run binds in its scratch context for resolve, resolve-str, "
                     "list and mixed")
        ->check(CLI::Range(1, 100'000))
        ->capture_default_str();
    load->add_option("--max-errors", a.load.maxErrors, "Failed calls allowed before exit code 3")
        ->capture_default_str();
    load->add_option("--merge", a.load.merge,
                     "Print the combined report of JSON reports of runs made at the same time "
                     "(REPORT.json ...), instead of a run")
        ->check(CLI::ExistingFile);
    // For the bash completion; not listed in the help.
    command("complete-name", "", [&](CliSession& s) { return completeNameCommand(s, a.text); })
        ->group("")
        ->add_option("PARTIAL", a.text, "A name typed in part");

    try {
        app.parse(argc, argv);
        if (app.got_subcommand("to-string") && a.idsAndKinds.size() % 2 != 0) {
            throw CLI::ValidationError("ID KIND", "ids and kinds come in pairs");
        }
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e, out, err);
    } catch (const CLI::ParseError& e) {
        app.exit(e, out, err);
        return CliExit::kUsage;
    }
    if (a.list.maxDepth > 0) a.list.recursive = true;

    if (load->parsed() && !a.load.merge.empty()) {
        return runTrapped(
            "load", options, [&] { return loadMergeCommand(a.load); }, out, err);
    }
    if (decode->parsed()) {
        return runTrapped(
            "ior decode", options, [&] { return iorDecodeCommand(a.object); }, out, err);
    }
    for (const auto& [sub, entry] : commands) {
        if (!sub->parsed()) continue;
        const Command& run = entry.second;
        return runTrapped(
            entry.first, options,
            [&] {
                CliSession session(options);
                return run(session);
            },
            out, err);
    }
    return CliExit::kUsage;
}

}  // namespace quorvel::naming::cli
