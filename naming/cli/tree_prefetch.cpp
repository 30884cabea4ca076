#include "tree_prefetch.hpp"

#include "nm_context.hpp"

#include <thread>
#include <utility>

void TreePrefetch::run(const std::shared_ptr<c_NmContext>& root, const std::string& key) {
    listedAt_.emplace(key, 1);
    pending_.emplace(Position{}, Work{root, key, 1, nullptr, 0, 0});
    std::vector<std::jthread> threads;
    try {
        for (int32_t i = 0; i < plan_.jobs; ++i) threads.emplace_back([this] { explore(); });
    } catch (...) {
        std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
        changed_.notify_all();
    }
    threads.clear();  // joins them
    if (failure_) std::rethrow_exception(failure_);
}

std::shared_ptr<ContextSteps> TreePrefetch::take(const std::string& key) {
    const auto found = found_.find(key);
    if (found == found_.end()) return nullptr;
    std::shared_ptr<ContextSteps> steps = std::move(found->second);
    found_.erase(found);
    return steps;
}

void TreePrefetch::explore() {
    std::optional<Outcome> outcome;  // of the work this thread did last
    while (true) {
        Works::node_type next;  // freed outside the lock
        size_t wake = 0;
        bool done = false;
        {
            std::unique_lock lock(mutex_);
            if (outcome) {
                wake = link(*outcome);
                --busy_;
            }
            // Done when nothing is left and no work under way can add any.
            changed_.wait(lock, [this] { return failure_ || !pending_.empty() || busy_ == 0; });
            done = failure_ || pending_.empty();
            if (!done) {
                next = pending_.extract(pending_.begin());
                ++busy_;
                Work& work = next.mapped();
                if (!work.steps) work.limit = read_ < plan_.budget ? plan_.budget - read_ : 0;
            }
        }
        if (done) {
            changed_.notify_all();
            return;
        }
        // This thread takes one of the works it added; others wake for the rest.
        for (size_t i = 1; i < wake; ++i) changed_.notify_one();
        outcome.reset();
        outcome = perform(next.key(), next.mapped());
    }
}

TreePrefetch::Outcome TreePrefetch::perform(const Position& at, Work& work) {
    Outcome outcome;
    try {
        if (!work.steps) {
            if (work.limit == 0) return outcome;
            ListingStep listing = listStep(*work.context, plan_.batch, work.limit);
            outcome.read = listing.read;
            if (ranOutOfTime(listing.error)) return outcome;
            auto steps = std::make_shared<ContextSteps>();
            steps->resolved.resize(listing.bindings.size());
            steps->listing = std::move(listing);
            const std::vector<ListedBinding>& bindings = steps->listing.bindings;
            for (size_t i = 0; i < bindings.size(); ++i) {
                if (!bindings[i].context && !plan_.iors) continue;
                Position position = at;
                position.push_back(i);
                outcome.next.emplace(std::move(position),
                                     Work{work.context, {}, work.depth, steps, i, 0});
            }
            outcome.steps.emplace(work.key, std::move(steps));
            return outcome;
        }
        // The listing is not changed once it is shared, and each binding's
        // place is this work's alone until the threads are joined.
        const ListedBinding& binding = work.steps->listing.bindings[work.index];
        ResolveStep resolved = resolveStep(*work.context, binding.component, binding.context);
        if (ranOutOfTime(resolved.error)) return outcome;
        if (!resolved.error && resolved.child && work.depth < plan_.depthLimit) {
            outcome.context.emplace(resolved.key, work.depth + 1);
            outcome.listing.emplace(
                at, Work{resolved.child, resolved.key, work.depth + 1, nullptr, 0, 0});
        }
        work.steps->resolved[work.index] = std::move(resolved);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    return outcome;
}

size_t TreePrefetch::link(Outcome& outcome) {
    if (outcome.failure && !failure_) failure_ = outcome.failure;
    read_ += outcome.read;
    // A context listed again, found nearer the top, keeps its first steps:
    // both are what the server answered.
    found_.merge(outcome.steps);
    size_t added = outcome.next.size();
    pending_.merge(outcome.next);
    if (!outcome.context.empty() && read_ < plan_.budget) {
        const auto& [key, depth] = *outcome.context.begin();
        const auto listed = listedAt_.find(key);
        if (listed == listedAt_.end() || depth < listed->second) {
            if (listed == listedAt_.end()) {
                listedAt_.merge(outcome.context);
            } else {
                listed->second = depth;
            }
            added += outcome.listing.size();
            pending_.merge(outcome.listing);
        }
    }
    return added;
}
