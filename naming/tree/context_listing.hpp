// Reading a context's bindings through list and the binding iterator, in
// batches (the drain of naming/proxies/nm_listing_drain.hpp), with the
// iterator destroyed in every case.
#pragma once

#include "naming/proxies/nm_listing_drain.hpp"
#include "naming/types/nm_string_name.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::naming {
class c_NmContext;
}  // namespace quorvel::naming

namespace quorvel::naming::tree {

struct ListedBinding {
    NmComponentText component;
    bool context = false;     // binding type ncontext
    int32_t bindingType = 0;  // as received
};

// No server may make one listing endless: one context is read up to this
// many bindings. The tree has its own limit (tree_walk.cpp).
inline constexpr size_t kMaxBindings = 10'000'000;

// The bindings of context: list with batch, then next_n with batch until
// the iterator is done or more than limit bindings are read (the batch
// that went past limit is kept: more than limit means there are more).
// batch 0 asks for all in the one list call; an empty batch ends the
// listing, whatever the server said. The iterator is destroyed in every
// case: when a call fails half-way, that failure goes on, a failure of
// destroy after it only to the log.
std::vector<ListedBinding> listBindings(c_NmContext& context, int32_t batch, size_t limit);
// The same, with read kept at the number of bindings read so far: after a
// failure it says how far the listing went before the call that failed.
std::vector<ListedBinding> listBindings(c_NmContext& context, int32_t batch, size_t limit,
                                        size_t& read);
// The binding of one component, read as a listing.
std::optional<ListedBinding> findBinding(c_NmContext& context, const NmComponentText& component);

}  // namespace quorvel::naming::tree
