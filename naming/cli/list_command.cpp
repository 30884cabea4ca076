// list: the bindings of a context, and with --recursive the tree below it,
// walked by naming/tree (tree_walk.hpp). Every context is listed once: one
// reached again (a loop, or a context bound in two places) is shown as a
// link to where it was first shown. A binding that cannot be resolved or
// listed shows its error on its line and the walk goes on; the run then
// ends with exit code 3. With --jobs above 1 the calls of a recursive
// listing are made ahead on that many threads; all it shows is the same.
#include "naming/cli/cli_commands.hpp"

#include "naming/cli/cli_app.hpp"
#include "naming/cli/cli_session.hpp"
#include "naming/tree/tree_walk.hpp"
#include "orb/base/orb_error.hpp"

#include <algorithm>
#include <optional>

namespace quorvel::naming::cli {

namespace {

constexpr const char* kRootShown = "(root)";

using tree::TreeNode;

nlohmann::json toJson(const TreeNode& node, const ListOptions& options) {
    nlohmann::json entry;
    entry["name"] = formatStringName(node.binding.component);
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
        width = std::max(width, formatStringName(node.binding.component).size());
    }
    for (const TreeNode& node : nodes) {
        std::string line = formatStringName(node.binding.component);
        line.resize(width + 2, ' ');
        line += node.binding.context ? "context" : "object ";
        if (iors && node.object) line += "  " + (node.object->nil ? "nil" : node.object->ior);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (node.error) line += "  !! " + tree::errorLine(*node.error);
        appendLine(out, line);
    }
}

// indent grows by a column while the children of a node are shown; line
// is only a buffer, kept from line to line.
void treeText(const std::vector<TreeNode>& nodes, std::string& indent, bool iors, std::string& line,
              std::string& out) {
    for (size_t i = 0; i < nodes.size(); ++i) {
        const TreeNode& node = nodes[i];
        const bool last = i + 1 == nodes.size();
        line.assign(indent);
        line += last ? "└── " : "├── ";
        line += formatStringName(node.binding.component);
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
            line += tree::errorLine(*node.error);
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
    const tree::WalkPlan plan{options.name,  options.recursive, options.maxDepth,
                              options.batch, options.iors,      options.jobs};
    tree::TreeWalker walker(plan, std::chrono::milliseconds(session.options().timeoutMs));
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
        out.failure = failed > 0
                          ? std::to_string(failed) + " of the bindings could not be listed"
                          : "stopped after " + std::to_string(walker.stoppedAt()) + " bindings";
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
