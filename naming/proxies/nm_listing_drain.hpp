// Reading a context's whole listing, the one way every tool does it: list,
// then next_n until the iterator ends, every batch handed to the caller.
// An empty batch ends the listing, whatever the server said; the listing
// stops once more than a limit of bindings were read; the iterator is
// destroyed in every case, also when a call or the caller fails half-way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace quorvel::naming {

class c_NmBindingIterator;
class c_NmBindingSeq;
class c_NmContext;

// A batch as it came (null for none) and whether it is the last one:
// the list reply without an iterator, or a next_n that said the end or
// brought nothing. False stops the listing there.
using ListingBatch = std::function<bool(const c_NmBindingSeq* batch, bool last)>;

enum class PastLimit {
    Stop,  // the listing ends; the caller sees pastLimit
    Fail,  // IMP_LIMIT, as raiseTooManyBindings raises it
};

struct ListingDrain {
    int32_t howMany = 0;  // bindings asked for by list and each next_n
    size_t limit = 0;     // more than this many bindings read stop the listing
    PastLimit pastLimit = PastLimit::Stop;
    // An iterator whose listing ended may be gone already (a server may
    // let an exhausted iterator go): OBJECT_NOT_EXIST of its destroy is
    // then no failure.
    bool goneWhenEnded = false;
};

struct ListingEnd {
    size_t read = 0;         // bindings in all the batches
    bool ended = false;      // the last batch came and was taken
    bool pastLimit = false;  // stopped at the limit
};

ListingEnd drainListing(c_NmContext& context, const ListingDrain& drain,
                        const ListingBatch& onBatch);

// IMP_LIMIT: more than limit bindings in one listing, source in front
// (none when empty).
[[noreturn]] void raiseTooManyBindings(const std::string& source, size_t limit);

// Destroys an iterator on the way out of a failure; a failure to do so
// goes to the log only, so that the first failure is the one that goes on.
void destroyAfterFailure(c_NmBindingIterator& iterator);

}  // namespace quorvel::naming
