// Reading a context's bindings through list and the binding iterator, in
// batches, with the iterator destroyed in every case.
#pragma once

#include "string_names.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class c_NmContext;

struct ListedBinding {
    NameText component;
    bool context = false;  // binding type ncontext
    int32_t bindingType = 0;  // as received
};

// Every binding: list with batch, then next_n with batch until the
// iterator is done; batch 0 asks for all in the one list call. The
// iterator is destroyed also when a call fails half-way; that failure goes
// on, a failure of destroy after it only to the log.
std::vector<ListedBinding> listBindings(c_NmContext& context, int32_t batch);

// The binding of one component, read as a listing.
std::optional<ListedBinding> findBinding(c_NmContext& context, const NameText& component);
// True when the context holds no binding (one list call of one binding).
bool isEmptyContext(c_NmContext& context);
