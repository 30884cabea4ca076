// The commands of quorvel-cli, each a function of the session and its
// arguments. Failures raise; the caller reports them.
#pragma once

#include "naming/cli/command_output.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::naming::check {
struct CheckSettings;
}  // namespace quorvel::naming::check

namespace quorvel::naming::cli {

class CliSession;

// Context operations; names are stringified names.
CommandOutput resolveCommand(CliSession& session, const std::string& name);
// bind, rebind, bind-context and rebind-context: one command each, told
// apart by what they bind and whether they replace a binding.
struct BindVariant {
    const char* command;  // its name on the command line
    bool context;         // binds a naming context: bind_context, rebind_context
    bool replaces;        // rebind, rebind_context
    const char* verb;     // what its output says it did
};
inline constexpr BindVariant kBindVariants[] = {
    {"bind", false, false, "bound"},
    {"rebind", false, true, "rebound"},
    {"bind-context", true, false, "bound context"},
    {"rebind-context", true, true, "rebound context"},
};
CommandOutput bindCommand(CliSession& session, const BindVariant& variant, const std::string& name,
                          const std::string& objectText);
CommandOutput newContextCommand(CliSession& session);
CommandOutput bindNewContextCommand(CliSession& session, const std::string& name, bool parents);
CommandOutput unbindCommand(CliSession& session, const std::string& name);
CommandOutput destroyCommand(CliSession& session, const std::string& name);
CommandOutput removeCommand(CliSession& session, const std::string& name);

// The string operations of the extended root context.
CommandOutput toStringCommand(CliSession& session, const std::vector<std::string>& idsAndKinds);
CommandOutput toNameCommand(CliSession& session, const std::string& stringName);
CommandOutput toUrlCommand(CliSession& session, const std::string& address,
                           const std::string& stringName);
CommandOutput resolveStrCommand(CliSession& session, const std::string& stringName);

struct ListOptions {
    std::string name;  // "" for the root
    bool recursive = false;
    int32_t maxDepth = 0;  // 0: no limit
    int32_t batch = 100;   // bindings per call; 0: all in one
    bool iors = false;
    int32_t jobs = 8;  // with recursive: calls made at once (tree_prefetch.hpp)
};
inline constexpr int32_t kMaxListJobs = 64;
CommandOutput listCommand(CliSession& session, const ListOptions& options);

// No network: the reference as text, or any URL the ORB reads.
CommandOutput iorDecodeCommand(const std::string& reference);

CommandOutput pingCommand(CliSession& session, const std::string& reference, int32_t count);

// The checks of naming/check in a scratch context of their own; junitPath
// (--junit): a file for the JUnit report, "-" for standard output, "" none.
CommandOutput checkCommand(CliSession& session, const check::CheckSettings& settings,
                           const std::string& junitPath);
// load: one operation under load, closed loop or at a rate, measured.
struct LoadSettings {
    std::string operation = "resolve";
    size_t threads = 1;
    std::optional<double> durationSeconds;  // with neither, 10 s
    std::optional<uint64_t> calls;
    double rate = 0;  // calls per second in all; 0: closed loop
    double warmupSeconds = 1;
    std::string name;  // "" : objects of the run's own scratch context
    size_t bindings = 100;
    uint64_t maxErrors = 0;
    std::vector<std::string> merge;  // reports to merge instead of a run
};
CommandOutput loadCommand(CliSession& session, const LoadSettings& settings);
// The combined report of the JSON reports in settings.merge.
CommandOutput loadMergeCommand(const LoadSettings& settings);

// For the shell's completion: the names one level below a partly typed
// name, from the root, contexts ending in "/".
CommandOutput completeNameCommand(CliSession& session, const std::string& partial);

}  // namespace quorvel::naming::cli
