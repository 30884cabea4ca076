#include "naming/harness/scratch_context.hpp"

#include "naming/harness/call_outcomes.hpp"
#include "naming/harness/listing_walk.hpp"
#include "naming/harness/run_names.hpp"
#include "naming/proxies/m_nm_context.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/types/nm_repository_ids.hpp"
#include "orb/base/orb_globals.hpp"

#include <unistd.h>
#include <cstdio>
#include <ctime>
#include <random>
#include <set>

namespace quorvel::naming::harness {

namespace {

// Deeper than any tree the checks build (name.long goes 32 down).
constexpr int kMaxDepth = 64;
// Bindings per list and next_n call while removing.
constexpr int32_t kRemovalBatch = 1000;

std::string keyOf(const std::shared_ptr<c_NmContext>& context) {
    return shown(identityOf(context));
}

class Remover {
public:
    Remover(size_t mostBindings, std::set<std::string> owned)
        : mostBindings_(mostBindings), owned_(std::move(owned)) {}

    // Unbinds everything in context, emptying and destroying the contexts
    // bound there first. An OBJECT_NOT_EXIST of list means the context is
    // gone already: nothing to empty.
    void empty(const std::shared_ptr<c_NmContext>& context, int depth) {
        if (!seen_.insert(keyOf(context)).second) return;
        ListingWalk walk;
        const auto gone = systemExceptionOf(
            [&] { walk = walkListing(*context, kRemovalBatch, mostBindings_, false); });
        if (gone) {
            if (gone->kind() != orb::SystemExceptionKind::OBJECT_NOT_EXIST) note("list", *gone);
            return;
        }
        if (!walk.problem.empty()) note("list", walk.problem);
        const std::vector<SeenBinding>& bindings = walk.bindings;
        std::set<std::string> done;  // a server may list a binding twice
        for (const SeenBinding& binding : bindings) {
            if (!done.insert(formatStringName(binding.component)).second) continue;
            const Name name = nameOf(Components{binding.component});
            attempt("remove " + formatStringName(binding.component), [&] {
                if (binding.type == 1 && depth < kMaxDepth) {
                    const auto child = m_NmContext::narrow(context->resolve(name));
                    if (child && owned_.count(keyOf(child))) destroyAll(child, depth + 1);
                }
                context->unbind(name);
            });
        }
    }

    // Empties context and destroys it; one already gone counts as done.
    // False when it is still there.
    bool destroyAll(const std::shared_ptr<c_NmContext>& context, int depth) {
        const bool fresh = !seen_.count(keyOf(context));
        empty(context, depth);
        if (!fresh) return true;
        const auto gone = systemExceptionOf([&] { context->destroy(); });
        if (gone && gone->kind() != orb::SystemExceptionKind::OBJECT_NOT_EXIST) {
            note("destroy", *gone);
            return false;
        }
        return true;
    }

    template <class F>
    void attempt(const std::string& what, F&& f) {
        try {
            f();
        } catch (...) {
            note(what, currentErrorText());
        }
    }

    const std::string& firstFailure() const { return first_; }

private:
    void note(const std::string& what, const orb::OrbSystemException& error) {
        note(what, replyText(std::optional<orb::OrbSystemException>(error)));
    }
    void note(const std::string& what, const std::string& error) {
        const std::string line = what + ": " + error;
        orb::OrbGlobals::instance().log().line("check: scratch context: " + line);
        if (first_.empty()) first_ = line;
    }

    size_t mostBindings_;
    std::set<std::string> owned_;  // the contexts the run made, by identity
    std::set<std::string> seen_;
    std::string first_;
};

}  // namespace

std::string scratchContextName(const std::string& kind) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &utc);
    // Random octets too: runs on two machines may share a pid and a second.
    std::random_device random;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%04x", static_cast<unsigned>(random() & 0xffff));
    return "quorvel-" + kind + "-" + std::to_string(::getpid()) + "-" + stamp + "-" + suffix;
}

ScratchContext::ScratchContext(const std::shared_ptr<c_NmContext>& root, std::string name,
                               size_t mostBindings)
    : root_(root), name_(std::move(name)), mostBindings_(mostBindings) {
    context_ = root_->bindNewContext(nameOf({name_}));
    if (!context_) {
        orb::OrbGlobals::instance().raiseError(1, "bind_new_context returned no context", "");
    }
}

void ScratchContext::unbindFromRoot() {
    try {
        root_->unbind(nameOf({name_}));
    } catch (const orb::OrbUserException& e) {
        // NotFound: the binding is gone already (a server that restarted
        // empty), and nothing is left behind.
        if (!isException(e.exception(), NmRepositoryId::kNotFound)) throw;
        orb::OrbGlobals::instance().log().line("check: scratch context: " + name_ +
                                               " was no longer bound in the root");
    }
}

void ScratchContext::own(const std::shared_ptr<c_NmContext>& context) {
    if (context) owned_.push_back(context);
}

std::string ScratchContext::remove() {
    std::set<std::string> owned = {keyOf(context_)};
    for (const std::shared_ptr<c_NmContext>& context : owned_) owned.insert(keyOf(context));
    Remover remover(mostBindings_, std::move(owned));
    bool destroyed = false;
    remover.attempt("remove " + name_, [&] { destroyed = remover.destroyAll(context_, 0); });
    // Those bound nowhere; the others were seen on the way and are skipped.
    for (const std::shared_ptr<c_NmContext>& context : owned_) {
        remover.attempt("remove a context bound nowhere", [&] { remover.destroyAll(context, 0); });
    }
    // A scratch context that could not be destroyed stays bound, so that it
    // can still be found and removed, rather than live on unreachable.
    if (destroyed) remover.attempt("unbind " + name_, [&] { unbindFromRoot(); });
    return remover.firstFailure();
}

}  // namespace quorvel::naming::harness
