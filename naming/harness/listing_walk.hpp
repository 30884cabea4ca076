// Listing a context the way the checks and the scratch context's removal
// do: list, then next_n until the iterator ends (the drain of
// naming/proxies/nm_listing_drain.hpp), every call counted against a bound
// derived from what was bound, so that an iterator that never ends fails
// the walk instead of holding the run. The iterator is destroyed in every
// case.
#pragma once

#include "naming/harness/run_names.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::naming {
class c_NmBinding;
class c_NmBindingSeq;
class c_NmContext;
}  // namespace quorvel::naming

namespace quorvel::naming::harness {

struct SeenBinding {
    Component component;
    int32_t type = 0;  // 0 object, 1 context, as received
};

struct ListingWalk {
    std::vector<SeenBinding> bindings;
    std::vector<int32_t> batches;  // sizes: the list reply, then each next_n
    // Not empty: a rule the walk saw broken (a batch larger than asked, an
    // iterator that had not ended within the bound).
    std::string problem;
};

// The next_n calls a walk of expected bindings in batches of batch may
// take: every batch full, the one that says the end, and one to spare.
size_t walkCallLimit(size_t expected, int32_t batch);

// list(batch), then next_n(batch) within walkCallLimit. A batch of more
// than batch bindings is a problem, and so is an iterator still going at
// the bound; the walk stops there.
// stoppable: a noted signal ends the walk (RunInterrupted); the
// clean-up's walks are not stoppable.
ListingWalk walkListing(c_NmContext& context, int32_t batch, size_t expected,
                        bool stoppable = true);

SeenBinding seenBinding(const c_NmBinding& binding);
void appendBindings(std::vector<SeenBinding>& into, const c_NmBindingSeq* list);

}  // namespace quorvel::naming::harness
