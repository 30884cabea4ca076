#include "naming/harness/listing_walk.hpp"

#include "naming/harness/run_interrupt.hpp"
#include "naming/proxies/nm_listing_drain.hpp"
#include "naming/types/nm_binding.hpp"
#include "naming/types/nm_binding_seq.hpp"
#include "naming/types/nm_name_component_seq.hpp"

#include <limits>

namespace quorvel::naming::harness {

SeenBinding seenBinding(const c_NmBinding& binding) {
    const Components name = componentsOf(binding.binding_name.get());
    // A listed binding's name is one component; anything else shows as the
    // whole name in one id, so that it never matches.
    if (name.size() == 1) return {name.front(), binding.binding_type};
    std::string whole = "<";
    whole += shown(name);
    whole += '>';
    const Component component{whole, ""};
    return {component, binding.binding_type};
}

void appendBindings(std::vector<SeenBinding>& into, const c_NmBindingSeq* list) {
    if (!list) return;
    for (int32_t i = 0; i < list->Length(); ++i) {
        if (const std::shared_ptr<c_NmBinding> binding = list->Item(i)) {
            into.push_back(seenBinding(*binding));
        }
    }
}

size_t walkCallLimit(size_t expected, int32_t batch) {
    const size_t perCall = batch > 0 ? static_cast<size_t>(batch) : 1;
    return expected / perCall + 2;
}

ListingWalk walkListing(c_NmContext& context, int32_t batch, size_t expected, bool stoppable) {
    ListingWalk walk;
    const size_t limit = walkCallLimit(expected, batch);
    ListingDrain drain;
    drain.howMany = batch;
    drain.limit = std::numeric_limits<size_t>::max();
    drain.goneWhenEnded = true;
    drainListing(context, drain, [&](const c_NmBindingSeq* list, bool last) {
        const bool first = walk.batches.empty();
        const int32_t got = list ? list->Length() : 0;
        walk.batches.push_back(got);
        appendBindings(walk.bindings, list);
        if (got > batch) {
            walk.problem = (first ? "list(" : "next_n(") + std::to_string(batch) + ") returned " +
                           std::to_string(got) + " bindings";
            return false;
        }
        if (last) return true;
        if (walk.batches.size() > limit) {
            walk.problem = "the iterator had not ended after " + std::to_string(limit) +
                           " next_n(" + std::to_string(batch) + ") calls, " +
                           std::to_string(walk.bindings.size()) + " bindings";
            return false;
        }
        if (stoppable) stopIfInterrupted();
        return true;
    });
    return walk;
}

}  // namespace quorvel::naming::harness
