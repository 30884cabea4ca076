// list: the bindings of a context, and with --recursive the tree below it.
// Every context is listed once: one reached again (a loop, or a context
// bound in two places) is shown as a link to where it was first shown. A
// binding that cannot be resolved or listed shows its error on its line
// and the walk goes on; the run then ends with exit code 3. With --jobs
// above 1 the calls of a recursive listing are made ahead on that many
// threads (tree_prefetch.hpp); the walk below is the same, and so is all
// it shows.
#include "naming/cli/cli_commands.hpp"

#include "naming/cli/cli_app.hpp"
#include "naming/cli/cli_session.hpp"
#include "naming/cli/context_identities.hpp"
#include "naming/cli/context_listing.hpp"
#include "naming/cli/exception_members.hpp"
#include "naming/proxies/nm_context.hpp"
#include "orb/base/orb_error.hpp"
#include "orb/base/orb_globals.hpp"
#include "naming/locate/required_object.hpp"
#include "naming/cli/tree_prefetch.hpp"
#include "naming/cli/tree_steps.hpp"
#include "orb/api/orb_object_ref.hpp"

#include <algorithm>
#include <optional>

namespace quorvel::naming::cli {

namespace {

// Deeper trees are cut here even without --max-depth.
constexpr int32_t kDepthLimit = 256;
// A whole tree walks at most this many bindings (contexts included), so
// that no peer handing out new contexts at every level keeps it going.
constexpr size_t kMaxTreeBindings = 100'000;
constexpr const char* kRootShown = "(root)";

// A failure of one binding, as the program's error line shows it.
struct NodeError {
    int32_t number = 0;
    std::string source;
    std::string description;
    ExceptionMembers members;  // of a naming user exception
};

struct TreeNode {
    ListedBinding binding;
    std::string path;  // the stringified name from the root
    std::optional<ObjectText> object;  // with --ior, and for every context
    std::string linkTo;  // a context shown before: the path where it was
    bool cut = false;  // a context not listed because of the depth or the limit
    std::optional<NodeError> error;  // it could not be resolved or listed
    std::vector<TreeNode> children;
};

std::string errorLine(const NodeError& error) {
    return "Error " + orb::orbHexText(static_cast<uint32_t>(error.number)) + " " + error.source + ": " +
           error.description + error.members.text;
}

// The error being handled, with label in front of its source. Call it in
// a catch block.
NodeError pendingError(const std::string& label) {
    try {
        orb::OrbGlobals::instance().reraise(label, "");
    } catch (const orb::OrbUserException& e) {
        return {e.number(), e.source(), e.description(), exceptionMembers(e)};
    } catch (const orb::OrbError& e) {
        return {e.number(), e.source(), e.description(), {}};
    }
}

class TreeWalker {
public:
    TreeWalker(const ListOptions& options, std::chrono::milliseconds lookupDeadline)
        : options_(options),
          budget_(options.recursive ? kMaxTreeBindings : kMaxBindings),
          depthLimit_(options.maxDepth > 0 ? options.maxDepth : kDepthLimit),
          seen_(lookupDeadline) {}

    std::vector<TreeNode> walk(const std::shared_ptr<c_NmContext>& context,
                               const std::string& shownAs) {
        ReferenceKey key;
        if (const std::shared_ptr<orb::OrbObjectRef> ref = context ? context->getObjRef() : nullptr) {
            const orb::Ior reference = ref->toIor();
            seen_.remember(seen_.identify(reference), shownAs);
            key = ReferenceKey(orb::iorToString(reference));
            if (options_.recursive && options_.jobs > 1) {
                prefetch_.emplace(PrefetchPlan{options_.jobs, options_.batch, options_.iors,
                                               depthLimit_, budget_});
                prefetch_->start(context, key);
            }
        }
        std::vector<TreeNode> nodes = children(requiredObject(context), key, options_.name, 1);
        if (prefetch_) prefetch_->finish();
        return nodes;
    }

    size_t failed() const { return failed_; }
    // Non-zero when the walk stopped at the limit of bindings.
    size_t stoppedAt() const { return stopped_ ? budget_ : 0; }

private:
    // The bindings of context, whose reference reads key, and the tree below.
    std::vector<TreeNode> children(c_NmContext& context, const ReferenceKey& key,
                                   const std::string& prefix, int32_t depth) {
        const size_t left = budget_ - walked_;
        // What the prefetch found serves only where the walk's own calls
        // would have been the same.
        std::shared_ptr<ContextSteps> ahead = prefetch_ ? prefetch_->take(key) : nullptr;
        if (ahead && !ahead->listing.holdsFor(left)) ahead.reset();
        ListingStep listing = ahead ? std::move(ahead->listing)
                                    : listStep(context, options_.batch, left);
        if (listing.error) std::rethrow_exception(listing.error);
        std::vector<ListedBinding>& listed = listing.bindings;
        if (listed.size() > left) {
            listed.resize(left);
            stopped_ = true;
        }
        walked_ += listed.size();
        std::vector<TreeNode> nodes;
        nodes.reserve(listed.size());
        for (ListedBinding& binding : listed) {
            TreeNode node;
            node.path = (prefix.empty() ? "" : prefix + "/") + formatComponent(binding.component);
            node.binding = std::move(binding);
            nodes.push_back(std::move(node));
        }
        // The iterator is gone before the children are visited. One that
        // fails shows its error; its siblings are visited all the same.
        for (size_t i = 0; i < nodes.size(); ++i) {
            TreeNode& node = nodes[i];
            try {
                visit(context, ahead.get(), i, node, depth);
            } catch (...) {
                node.error = pendingError("list");
                orb::OrbGlobals::instance().log().line("list: " + node.path + ": " +
                                                  errorLine(*node.error));
                ++failed_;
            }
        }
        return nodes;
    }

    // ahead: the prefetch's steps of context, if it listed it; index: the
    // binding's place in them.
    void visit(c_NmContext& context, ContextSteps* ahead, size_t index, TreeNode& node,
               int32_t depth) {
        const bool descend = options_.recursive && node.binding.context;
        if (stopped_) {
            node.cut = descend;
            return;
        }
        if (!descend && !options_.iors) return;
        std::optional<ResolveStep> kept =
            ahead ? prefetch_->takeResolved(*ahead, index) : std::nullopt;
        ResolveStep resolved =
            kept ? std::move(*kept) : resolveStep(context, node.binding.component, descend);
        node.object = std::move(resolved.object);
        if (resolved.error) std::rethrow_exception(resolved.error);
        if (!descend || !resolved.child) return;
        const ContextIdentities::Identities identities = seen_.identify(resolved.reference);
        if (const std::optional<std::string> shown = seen_.shownAt(identities)) {
            node.linkTo = *shown;
        } else if (depth >= depthLimit_) {
            node.cut = true;
        } else {
            seen_.remember(identities, node.path);
            node.children = children(*resolved.child, resolved.key, node.path, depth + 1);
        }
    }

    const ListOptions& options_;
    const size_t budget_;  // bindings the whole walk may read
    const int32_t depthLimit_;
    size_t walked_ = 0;
    bool stopped_ = false;
    size_t failed_ = 0;
    ContextIdentities seen_;
    std::optional<TreePrefetch> prefetch_;  // with --recursive and --jobs above 1
};

nlohmann::json toJson(const TreeNode& node, const ListOptions& options) {
    nlohmann::json entry;
    entry["name"] = formatComponent(node.binding.component);
    entry["id"] = node.binding.component.id;
    entry["kind"] = node.binding.component.kind;
    entry["type"] = node.binding.context ? "context" : "object";
    if (options.iors && node.object) {
        entry["ior"] = node.object->nil ? nlohmann::json() : nlohmann::json(node.object->ior);
    }
    if (node.error) {
        entry["error"] = {{"number", orb::orbHexText(static_cast<uint32_t>(node.error->number))},
                          {"source", node.error->source},
                          {"description", node.error->description}};
        if (!node.error->members.json.is_null()) {
            entry["error"]["exception"] = node.error->members.json;
        }
    }
    if (options.recursive && node.binding.context) {
        entry["path"] = node.path;
        if (!node.linkTo.empty()) entry["link"] = node.linkTo;
        if (node.cut) entry["cut"] = true;
        if (node.linkTo.empty() && !node.cut && !node.error) {
            nlohmann::json children = nlohmann::json::array();
            for (const TreeNode& child : node.children) children.push_back(toJson(child, options));
            entry["bindings"] = std::move(children);
        }
    }
    return entry;
}

// One binding a line, aligned: name, type, then the IOR with --ior.
void flatText(const std::vector<TreeNode>& nodes, bool iors, std::string& out) {
    size_t width = 0;
    for (const TreeNode& node : nodes) {
        width = std::max(width, formatComponent(node.binding.component).size());
    }
    for (const TreeNode& node : nodes) {
        std::string line = formatComponent(node.binding.component);
        line.resize(width + 2, ' ');
        line += node.binding.context ? "context" : "object ";
        if (iors && node.object) line += "  " + (node.object->nil ? "nil" : node.object->ior);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (node.error) line += "  !! " + errorLine(*node.error);
        appendLine(out, line);
    }
}

// indent grows by a column while the children of a node are shown; line
// is only a buffer, kept from line to line.
void treeText(const std::vector<TreeNode>& nodes, std::string& indent, bool iors,
              std::string& line, std::string& out) {
    for (size_t i = 0; i < nodes.size(); ++i) {
        const TreeNode& node = nodes[i];
        const bool last = i + 1 == nodes.size();
        line.assign(indent);
        line += last ? "└── " : "├── ";
        line += formatComponent(node.binding.component);
        if (node.binding.context) line += '/';
        if (!node.linkTo.empty()) {
            line += "  -> ";
            line += node.linkTo;
            line += " (shown before)";
        }
        if (node.cut) line += "  ...";
        if (iors && node.object) {
            line += "  ";
            line += node.object->nil ? "nil" : node.object->ior;
        }
        if (node.error) {
            line += "  !! ";
            line += errorLine(*node.error);
        }
        appendLine(out, line);
        if (node.children.empty()) continue;
        const size_t width = indent.size();
        indent += last ? "    " : "│   ";
        treeText(node.children, indent, iors, line, out);
        indent.resize(width);
    }
}

// --quiet: the name of every binding shown, from the root, one a line.
void quietText(const std::vector<TreeNode>& nodes, std::string& out) {
    for (const TreeNode& node : nodes) {
        appendLine(out, node.path);
        quietText(node.children, out);
    }
}

size_t countBindings(const std::vector<TreeNode>& nodes) {
    size_t count = nodes.size();
    for (const TreeNode& node : nodes) count += countBindings(node.children);
    return count;
}

}  // namespace

CommandOutput listCommand(CliSession& session, const ListOptions& options) {
    const std::shared_ptr<c_NmContext> context = session.contextAt(options.name);
    const std::string shownAs = options.name.empty() ? kRootShown : options.name;
    TreeWalker walker(options, std::chrono::milliseconds(session.options().timeoutMs));
    const std::vector<TreeNode> nodes = walker.walk(context, shownAs);

    const size_t failed = walker.failed();
    const std::string stopped = walker.stoppedAt() > 0
                                    ? "stopped after " + std::to_string(walker.stoppedAt()) +
                                          " bindings, the most one listing reads"
                                    : "";
    CommandOutput out;
    // What is shown is only part of the context: the run fails.
    if (failed > 0 || !stopped.empty()) {
        out.exitCode = CliExit::kSystem;
        out.failure = failed > 0 ? std::to_string(failed) + " of the bindings could not be listed"
                                 : "stopped after " + std::to_string(walker.stoppedAt()) +
                                       " bindings";
    }
    // A tree may be large: only the form that is printed is made.
    if (session.options().json) {
        out.data["context"] = options.name;
        nlohmann::json bindings = nlohmann::json::array();
        for (const TreeNode& node : nodes) bindings.push_back(toJson(node, options));
        out.data["bindings"] = std::move(bindings);
        out.data["count"] = options.recursive ? countBindings(nodes) : nodes.size();
        if (failed > 0) out.data["failed"] = failed;
        if (!stopped.empty()) out.data["stopped"] = stopped;
        if (out.exitCode != 0) out.data["exit_code"] = out.exitCode;
    } else if (session.options().quiet) {
        out.quiet.emplace();
        quietText(nodes, *out.quiet);
    } else {
        if (options.recursive) {
            appendLine(out.text, shownAs);
            std::string indent;
            std::string line;
            treeText(nodes, indent, options.iors, line, out.text);
        } else {
            flatText(nodes, options.iors, out.text);
        }
        if (failed > 0) {
            appendLine(out.text, "!! " + std::to_string(failed) +
                                     (failed == 1 ? " binding" : " bindings") +
                                     " could not be listed");
        }
        if (!stopped.empty()) appendLine(out.text, "!! " + stopped);
    }
    return out;
}

}  // namespace quorvel::naming::cli
