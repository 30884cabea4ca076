// list -r --jobs N: the calls of the walk, made ahead of it on N threads
// while the walk goes on. Work is taken in the walk's own order (depth
// first, by the position of each binding), N calls at once: a context's
// listing, then the resolution of each binding the walk resolves. A
// context found is listed once per reference (again only when found
// nearer the top), when its depth is within the walk's limit and while
// the bindings read are fewer than the tree's budget. The walk takes what
// it would have asked for as soon as it is there, waiting only for a call
// that is under way or still to come (tree_walk.cpp), and asks the
// server for the rest itself.
#pragma once

#include "naming/tree/tree_steps.hpp"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace quorvel::naming {
class c_NmContext;
}  // namespace quorvel::naming

namespace quorvel::naming::tree {

struct PrefetchPlan {
    int32_t jobs = 1;        // threads
    int32_t batch = 100;     // as listBindings takes it
    bool iors = false;       // every binding is resolved, not only contexts
    int32_t depthLimit = 0;  // contexts deeper than this are not listed; the root is 1
    size_t budget = 0;       // no listing starts once the tree has read this many
};

// What the prefetch learnt of one context: its listing, and the
// resolution of its bindings by their position in it.
struct ContextSteps {
    ListingStep listing;
    std::vector<std::optional<ResolveStep>> resolved;
    // Set under the prefetch's lock: the resolution of that binding is
    // over, kept in resolved or not. The walk reads it without the lock.
    std::vector<std::atomic<bool>> settled;
};

class TreePrefetch {
public:
    explicit TreePrefetch(const PrefetchPlan& plan) : plan_(plan) {}
    // Stops the works not begun and joins the threads.
    ~TreePrefetch();
    TreePrefetch(const TreePrefetch&) = delete;
    TreePrefetch& operator=(const TreePrefetch&) = delete;

    // Starts exploring the tree below root, whose reference reads key.
    // Every call has the ORB's deadline. A call that ran out of time is
    // not kept: alone, it may have been in time.
    void start(const std::shared_ptr<c_NmContext>& root, const ReferenceKey& key);

    // The steps of the context whose reference reads key, handed out once;
    // none when it is not listed. Waits while its listing is to come.
    std::shared_ptr<ContextSteps> take(const ReferenceKey& key);
    // The resolution of binding index of steps (from take), handed out
    // once; none when it was not kept. Waits while it is to come.
    std::optional<ResolveStep> takeResolved(ContextSteps& steps, size_t index);

    // Stops the works not begun, joins the threads, and raises what went
    // wrong outside the calls (out of memory, no thread).
    void finish();

private:
    using Position = std::vector<size_t>;  // binding indices from the root
    struct Work {
        std::shared_ptr<c_NmContext> context;  // to list, or holding the binding
        ReferenceKey key;                      // of a context to list
        int32_t depth = 1;
        std::shared_ptr<ContextSteps> steps;  // of the binding's context; none: a listing
        size_t index = 0;                     // of the binding
        NmComponentText component;  // of the binding: the walk may take the listing meanwhile
        bool narrow = false;        // the binding is a context
        size_t limit = 0;           // of a listing: the budget left when it starts
    };
    using Works = std::multimap<Position, Work>;
    struct Listed {
        int32_t depth = 1;  // where it was last listed
        size_t open = 0;    // its listings pending or under way
    };
    // What one work found, made ready outside the lock, which only links
    // it in: no call while other threads wait, and no allocation but when
    // a table of keys grows.
    struct Outcome {
        size_t read = 0;
        Works next;  // the resolutions of a listing's bindings
        std::unordered_map<ReferenceKey, std::shared_ptr<ContextSteps>, ReferenceKey::Hash>
            steps;  // a listing's
        std::unordered_map<ReferenceKey, Listed, ReferenceKey::Hash>
            context;                            // a context found, with its depth
        Works listing;                          // and the work that lists it, if it is to be listed
        std::exception_ptr failure;             // outside the calls
        std::optional<ReferenceKey> listedKey;  // of a listing done, kept or not
        std::shared_ptr<ContextSteps> resolvedIn;  // of a resolution done, kept or not
        size_t index = 0;                          // of that binding
    };

    void explore();
    Outcome perform(const Position& at, Work& work);
    // Under the lock: the number of works added.
    size_t link(Outcome& outcome);
    // Under the lock: nothing more will be done.
    bool exhausted() const { return failure_ || stop_ || (pending_.empty() && busy_ == 0); }
    void stopAndJoin();

    const PrefetchPlan plan_;
    std::mutex mutex_;
    std::condition_variable changed_;  // for the threads
    std::condition_variable ready_;    // for the walk: what it waits for is there
    Works pending_;                    // first: the next the walk needs
    size_t busy_ = 0;
    size_t read_ = 0;  // bindings listed
    bool stop_ = false;
    // key -> where and whether it is listed
    std::unordered_map<ReferenceKey, Listed, ReferenceKey::Hash> listedAt_;
    std::unordered_map<ReferenceKey, std::shared_ptr<ContextSteps>, ReferenceKey::Hash>
        found_;  // key -> its steps
    std::exception_ptr failure_;
    // What the walk waits for, if it does: a listing, or one resolution.
    const ReferenceKey* awaitedKey_ = nullptr;
    const ContextSteps* awaitedSteps_ = nullptr;
    size_t awaitedIndex_ = 0;
    std::vector<std::jthread> threads_;  // last: joined before the rest goes
};

}  // namespace quorvel::naming::tree
