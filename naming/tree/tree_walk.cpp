#include "naming/tree/tree_walk.hpp"

#include "naming/locate/required_object.hpp"
#include "naming/proxies/nm_context.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_error.hpp"
#include "orb/base/orb_error_line.hpp"
#include "orb/base/orb_globals.hpp"

#include <exception>
#include <utility>

namespace quorvel::naming::tree {

namespace {

// Deeper trees are cut here even without a depth of the user's.
constexpr int32_t kDepthLimit = 256;
// A whole tree walks at most this many bindings (contexts included), so
// that no peer handing out new contexts at every level keeps it going.
constexpr size_t kMaxTreeBindings = 100'000;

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

}  // namespace

std::string errorLine(const NodeError& error) {
    return orb::orbErrorLine(error.number, error.source, error.description) + error.members.text;
}

TreeWalker::TreeWalker(const WalkPlan& plan, std::chrono::milliseconds lookupDeadline)
    : plan_(plan),
      budget_(plan.recursive ? kMaxTreeBindings : kMaxBindings),
      depthLimit_(plan.maxDepth > 0 ? plan.maxDepth : kDepthLimit),
      seen_(lookupDeadline) {}

std::vector<TreeNode> TreeWalker::walk(const std::shared_ptr<c_NmContext>& context,
                                       const std::string& shownAs) {
    ReferenceKey key;
    if (const std::shared_ptr<orb::OrbObjectRef> ref = context ? context->getObjRef() : nullptr) {
        const orb::Ior reference = ref->toIor();
        seen_.remember(seen_.identify(reference), shownAs);
        key = ReferenceKey(orb::iorToString(reference));
        if (plan_.recursive && plan_.jobs > 1) {
            prefetch_.emplace(
                PrefetchPlan{plan_.jobs, plan_.batch, plan_.iors, depthLimit_, budget_});
            prefetch_->start(context, key);
        }
    }
    std::vector<TreeNode> nodes = children(requiredObject(context), key, plan_.name, 1);
    if (prefetch_) prefetch_->finish();
    return nodes;
}

// The bindings of context, whose reference reads key, and the tree below.
std::vector<TreeNode> TreeWalker::children(c_NmContext& context, const ReferenceKey& key,
                                           const std::string& prefix, int32_t depth) {
    const size_t left = budget_ - walked_;
    // What the prefetch found serves only where the walk's own calls
    // would have been the same.
    std::shared_ptr<ContextSteps> ahead = prefetch_ ? prefetch_->take(key) : nullptr;
    if (ahead && !ahead->listing.holdsFor(left)) ahead.reset();
    ListingStep listing = ahead ? std::move(ahead->listing) : listStep(context, plan_.batch, left);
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
        node.path = (prefix.empty() ? "" : prefix + "/") + formatStringName(binding.component);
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
void TreeWalker::visit(c_NmContext& context, ContextSteps* ahead, size_t index, TreeNode& node,
                       int32_t depth) {
    const bool descend = plan_.recursive && node.binding.context;
    if (stopped_) {
        node.cut = descend;
        return;
    }
    if (!descend && !plan_.iors) return;
    std::optional<ResolveStep> kept = ahead ? prefetch_->takeResolved(*ahead, index) : std::nullopt;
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

}  // namespace quorvel::naming::tree
