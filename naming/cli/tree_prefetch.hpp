// list -r --jobs N: the calls of the walk, made ahead of it on N threads.
// Work is taken in the walk's own order (depth first, by the position of
// each binding), N calls at once: a context's listing, then the
// resolution of each binding the walk resolves. A context found is listed
// once per reference (again only when found nearer the top), when its
// depth is within the walk's limit and while the bindings read are fewer
// than the tree's budget. The walk then takes what it would have asked
// for (list_command.cpp) and asks the server for the rest itself.
#pragma once

#include "tree_steps.hpp"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class c_NmContext;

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
};

class TreePrefetch {
public:
    explicit TreePrefetch(const PrefetchPlan& plan) : plan_(plan) {}

    // Explores the tree below root, whose reference reads key; returns when
    // every thread has ended. Every call has the ORB's deadline. A call
    // that ran out of time is not kept: alone, it may have been in time.
    // Raises what went wrong outside the calls (out of memory, no thread).
    void run(const std::shared_ptr<c_NmContext>& root, const std::string& key);

    // After run: the steps of the context whose reference reads key,
    // handed out once; none when it was not listed.
    std::shared_ptr<ContextSteps> take(const std::string& key);

private:
    using Position = std::vector<size_t>;  // binding indices from the root
    struct Work {
        std::shared_ptr<c_NmContext> context;  // to list, or holding the binding
        std::string key;  // of a context to list
        int32_t depth = 1;
        std::shared_ptr<ContextSteps> steps;  // of the binding's context; none: a listing
        size_t index = 0;  // of the binding
        size_t limit = 0;  // of a listing: the budget left when it starts
    };
    using Works = std::multimap<Position, Work>;
    // What one work found, made ready outside the lock, which only links
    // it in: no allocation and no call while other threads wait.
    struct Outcome {
        size_t read = 0;
        Works next;  // the resolutions of a listing's bindings
        std::map<std::string, std::shared_ptr<ContextSteps>> steps;  // a listing's
        std::map<std::string, int32_t> context;  // a context found: key -> its depth
        Works listing;  // and the work that lists it, if it is to be listed
        std::exception_ptr failure;  // outside the calls
    };

    void explore();
    Outcome perform(const Position& at, Work& work);
    // Under the lock: the number of works added.
    size_t link(Outcome& outcome);

    const PrefetchPlan plan_;
    std::mutex mutex_;
    std::condition_variable changed_;
    Works pending_;  // first: the next the walk needs
    size_t busy_ = 0;
    size_t read_ = 0;  // bindings listed
    std::map<std::string, int32_t> listedAt_;  // key -> depth where it was last listed
    std::map<std::string, std::shared_ptr<ContextSteps>> found_;  // key -> its steps
    std::exception_ptr failure_;
};
