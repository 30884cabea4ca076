// complete-name: the names one level below a partly typed name, for the
// shell's completion. "apps/bil" lists the context apps and prints every
// binding there whose name starts with "bil", from the root, a context
// with "/" behind it.
#include "naming/cli/cli_commands.hpp"

#include "naming/cli/cli_session.hpp"
#include "naming/cli/string_names.hpp"
#include "naming/locate/required_object.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/tree/context_listing.hpp"

namespace quorvel::naming::cli {

namespace {

// No completion waits for more than this many bindings of one context,
// read this many a call.
constexpr size_t kMostCompletions = 10'000;
constexpr int32_t kCompletionBatch = 1000;

// Where the last component starts: behind the last "/" that no "\" escapes.
size_t lastComponentStart(const std::string& partial) {
    size_t start = 0;
    for (size_t i = 0; i < partial.size(); ++i) {
        if (partial[i] == '\\') {
            ++i;
        } else if (partial[i] == '/') {
            start = i + 1;
        }
    }
    return start;
}

}  // namespace

CommandOutput completeNameCommand(CliSession& session, const std::string& partial) {
    const size_t start = lastComponentStart(partial);
    const std::string parent = start > 0 ? partial.substr(0, start - 1) : std::string();
    const std::string typed = partial.substr(start);
    const std::shared_ptr<c_NmContext> context = session.contextAt(parent);
    CommandOutput out;
    out.data["names"] = nlohmann::json::array();
    for (const tree::ListedBinding& binding :
         tree::listBindings(requiredObject(context), kCompletionBatch, kMostCompletions)) {
        const std::string name = formatStringName(binding.component);
        if (name.compare(0, typed.size(), typed) != 0) continue;
        const std::string candidate = (start > 0 ? partial.substr(0, start) : std::string()) +
                                      name + (binding.context ? "/" : "");
        out.data["names"].push_back(candidate);
        appendLine(out.text, candidate);
    }
    return out;
}

}  // namespace quorvel::naming::cli
