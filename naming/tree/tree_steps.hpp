// The calls of a recursive listing, each kept with what it gave or how it
// failed: the listing of a context, and the resolution of one binding of
// it. The walk of `list` makes them itself, or takes those that the
// prefetch of --jobs made on its threads (tree_prefetch.hpp); a kept error
// is rethrown where the walk shows it, so it reads the same either way.
#pragma once

#include "naming/tree/context_listing.hpp"
#include "naming/tree/object_text.hpp"
#include "orb/giop/orb_ior.hpp"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::naming {
class c_NmContext;
}  // namespace quorvel::naming

namespace quorvel::naming::tree {

// A context's reference as text, with its hash made once: the prefetch's
// tables are keyed by it under their lock, where a reference of some
// hundred characters is not to be hashed again.
struct ReferenceKey {
    std::string text;
    size_t hash = 0;

    ReferenceKey() = default;
    explicit ReferenceKey(std::string referenceText)
        : text(std::move(referenceText)), hash(std::hash<std::string>{}(text)) {}
    bool operator==(const ReferenceKey& other) const {
        return hash == other.hash && text == other.text;
    }
    struct Hash {
        size_t operator()(const ReferenceKey& key) const { return key.hash; }
    };
};

struct ListingStep {
    std::vector<ListedBinding> bindings;
    std::exception_ptr error;
    size_t limit = 0;  // the limit it was read with
    size_t read = 0;   // bindings read when it ended or failed

    // Whether a listing with this limit makes the very calls this one
    // made: the limit only decides, at each count read, whether to go on.
    bool holdsFor(size_t otherLimit) const { return read <= limit && read <= otherLimit; }
};
// listBindings of context with batch and limit.
ListingStep listStep(c_NmContext& context, int32_t batch, size_t limit);

struct ResolveStep {
    std::optional<ObjectText> object;    // what resolve gave, when it did
    std::shared_ptr<c_NmContext> child;  // with narrow: the context, if it is one
    orb::Ior reference;                  // the child's, as it was before anything was asked of it
    ReferenceKey key;                    // that reference as text
    std::exception_ptr error;            // of the first call that failed
};
// resolve of the one component in context and describeObject of what it
// gives; with narrow, then m_NmContext::narrow.
ResolveStep resolveStep(c_NmContext& context, const NmComponentText& component, bool narrow);

// A call that ran out of time: its outcome hangs on the load of the
// calls beside it.
bool ranOutOfTime(const std::exception_ptr& error);

}  // namespace quorvel::naming::tree
