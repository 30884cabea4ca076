#include "naming/cli/cli_app.hpp"

#include "naming/cli/cli_registration.hpp"
#include "naming/cli/cli_session.hpp"
#include "naming/cli/cli_target.hpp"
#include "naming/tree/exception_members.hpp"
#include "naming/version/quorvel_version.hpp"
#include "orb/base/orb_error.hpp"
#include "orb/base/orb_error_line.hpp"
#include "orb/base/orb_globals.hpp"

#include <CLI/CLI.hpp>

#include <functional>
#include <limits>
#include <ostream>
#include <string>

namespace quorvel::naming::cli {

namespace {

int exitCodeFor(int32_t number) {
    return number == orb::OrbErrorNumber::kUserException ? CliExit::kUserException
                                                         : CliExit::kSystem;
}

// Runs one command under the program's one trap: a failure is shown as
// one line on err (number, source chain, description), and in JSON also
// as the document on out.
int runTrapped(const std::string& label, const CliOptions& options,
               const std::function<CommandOutput()>& command, std::ostream& out,
               std::ostream& err) {
    orb::OrbGlobals& globals = orb::OrbGlobals::instance();
    int code = CliExit::kOk;
    tree::ExceptionMembers members;  // of a naming user exception
    globals.setErrorPresenter(
        [&](int32_t number, const std::string& source, const std::string& description) {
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
    app.add_option("--tls-ca", options.tls.caFile,
                   "PEM file of the trust anchors of TLS servers (may hold several); else "
                   "$QUORVEL_TLS_CA, else the system's store")
        ->type_name("FILE");
    app.add_option("--tls-cert", options.tls.certFile,
                   "PEM file of the client certificate shown to TLS servers; else "
                   "$QUORVEL_TLS_CERT")
        ->type_name("FILE");
    app.add_option("--tls-key", options.tls.keyFile,
                   "PEM file of the client certificate's key (else in the --tls-cert file); else "
                   "$QUORVEL_TLS_KEY")
        ->type_name("FILE");
    app.add_option("--tls-key-pass-file", options.tls.keyPassFile,
                   "File whose first line is the pass phrase of an encrypted key; else "
                   "$QUORVEL_TLS_KEY_PASS_FILE")
        ->type_name("FILE");
    app.add_flag("--tls-insecure", options.tls.insecure,
                 "Do not verify TLS servers (said once on standard error); also "
                 "QUORVEL_TLS_INSECURE=1");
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
    CommandTable commands;  // in the order of the help
    for (const auto registration :
         {registerListCommand, registerContextCommands, registerStringCommands, registerIorCommands,
          registerPingCommand, registerCheckCommand, registerLoadCommand,
          registerCompleteNameCommand}) {
        registration(app, commands);
    }

    try {
        app.parse(argc, argv);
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
    for (const RegisteredCommand& command : commands) {
        if (!command.subcommand->parsed()) continue;
        return runTrapped(
            command.label, options,
            [&] {
                applyTlsOptions(options, err);
                return command.run(options);
            },
            out, err);
    }
    return CliExit::kUsage;
}

}  // namespace quorvel::naming::cli
