// The walk of list: the bindings of a context, and with recursive the tree
// below it. Every context is listed once: one reached again (a loop, or a
// context bound in two places) is kept as a link to where it was first
// shown. A binding that cannot be resolved or listed keeps its error and
// the walk goes on. With jobs above 1 the calls of a recursive walk are
// made ahead on that many threads (tree_prefetch.hpp); the walk is the
// same, and so is all it finds.
#pragma once

#include "naming/tree/context_identities.hpp"
#include "naming/tree/context_listing.hpp"
#include "naming/tree/exception_members.hpp"
#include "naming/tree/object_text.hpp"
#include "naming/tree/tree_prefetch.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::naming {
class c_NmContext;
}  // namespace quorvel::naming

namespace quorvel::naming::tree {

struct WalkPlan {
    std::string name;  // where the walk starts, "" for the root
    bool recursive = false;
    int32_t maxDepth = 0;  // 0: no limit
    int32_t batch = 100;   // bindings per call; 0: all in one
    bool iors = false;     // every binding resolved for its IOR
    int32_t jobs = 1;      // with recursive: calls made at once
};

// A failure of one binding, as the program's error line shows it.
struct NodeError {
    int32_t number = 0;
    std::string source;
    std::string description;
    ExceptionMembers members;  // of a naming user exception
};
// "Error 0x... source: description" and the exception's members.
std::string errorLine(const NodeError& error);

struct TreeNode {
    ListedBinding binding;
    std::string path;                  // the stringified name from the root
    std::optional<ObjectText> object;  // with iors, and for every context
    std::string linkTo;                // a context shown before: the path where it was
    bool cut = false;                  // a context not listed because of the depth or the limit
    std::optional<NodeError> error;    // it could not be resolved or listed
    std::vector<TreeNode> children;
};

class TreeWalker {
public:
    TreeWalker(const WalkPlan& plan, std::chrono::milliseconds lookupDeadline);

    // The nodes below context, which is shown as shownAs. Raises what the
    // listing of context itself raises.
    std::vector<TreeNode> walk(const std::shared_ptr<c_NmContext>& context,
                               const std::string& shownAs);

    size_t failed() const { return failed_; }
    // Non-zero when the walk stopped at the limit of bindings.
    size_t stoppedAt() const { return stopped_ ? budget_ : 0; }

private:
    std::vector<TreeNode> children(c_NmContext& context, const ReferenceKey& key,
                                   const std::string& prefix, int32_t depth);
    void visit(c_NmContext& context, ContextSteps* ahead, size_t index, TreeNode& node,
               int32_t depth);

    const WalkPlan plan_;
    const size_t budget_;  // bindings the whole walk may read
    const int32_t depthLimit_;
    size_t walked_ = 0;
    bool stopped_ = false;
    size_t failed_ = 0;
    ContextIdentities seen_;
    std::optional<TreePrefetch> prefetch_;  // with recursive and jobs above 1
};

}  // namespace quorvel::naming::tree
