#include "naming/tree/tree_prefetch.hpp"

#include "naming/proxies/nm_context.hpp"

#include <utility>

namespace quorvel::naming::tree {

TreePrefetch::~TreePrefetch() { stopAndJoin(); }

void TreePrefetch::start(const std::shared_ptr<c_NmContext>& root, const ReferenceKey& key) {
    listedAt_.emplace(key, Listed{1, 1});
    pending_.emplace(Position{}, Work{root, key, 1, nullptr, 0, {}, false, 0});
    try {
        for (int32_t i = 0; i < plan_.jobs; ++i) threads_.emplace_back([this] { explore(); });
    } catch (...) {
        {
            std::lock_guard lock(mutex_);
            failure_ = std::current_exception();
        }
        stopAndJoin();
        std::rethrow_exception(failure_);
    }
}

void TreePrefetch::finish() {
    stopAndJoin();
    if (failure_) std::rethrow_exception(failure_);
}

void TreePrefetch::stopAndJoin() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    threads_.clear();  // joins them
}

std::shared_ptr<ContextSteps> TreePrefetch::take(const ReferenceKey& key) {
    std::unique_lock lock(mutex_);
    while (true) {
        if (const auto found = found_.find(key); found != found_.end()) {
            std::shared_ptr<ContextSteps> steps = std::move(found->second);
            found_.erase(found);
            return steps;
        }
        const auto listed = listedAt_.find(key);
        if (listed == listedAt_.end() || listed->second.open == 0 || exhausted()) return nullptr;
        awaitedKey_ = &key;
        ready_.wait(lock);
        awaitedKey_ = nullptr;
    }
}

std::optional<ResolveStep> TreePrefetch::takeResolved(ContextSteps& steps, size_t index) {
    if (!steps.settled[index].load(std::memory_order_acquire)) {
        std::unique_lock lock(mutex_);
        while (!steps.settled[index] && !exhausted()) {
            awaitedSteps_ = &steps;
            awaitedIndex_ = index;
            ready_.wait(lock);
            awaitedSteps_ = nullptr;
        }
        if (!steps.settled[index]) return std::nullopt;
    }
    // Settled: no thread touches it again.
    return std::move(steps.resolved[index]);
}

void TreePrefetch::explore() {
    std::optional<Outcome> outcome;  // of the work this thread did last
    while (true) {
        Works::node_type next;  // freed outside the lock
        size_t wake = 0;
        bool done = false;
        bool wakeWalk = false;
        {
            std::unique_lock lock(mutex_);
            if (outcome) {
                wake = link(*outcome);
                --busy_;
                wakeWalk =
                    (awaitedKey_ && outcome->listedKey && *awaitedKey_ == *outcome->listedKey) ||
                    (awaitedSteps_ && awaitedSteps_ == outcome->resolvedIn.get() &&
                     awaitedIndex_ == outcome->index);
            }
            // Done when nothing is left and no work under way can add any.
            changed_.wait(lock,
                          [this] { return failure_ || stop_ || !pending_.empty() || busy_ == 0; });
            done = failure_ || stop_ || pending_.empty();
            if (done) {
                wakeWalk = wakeWalk || awaitedKey_ || awaitedSteps_;
            } else {
                next = pending_.extract(pending_.begin());
                ++busy_;
                Work& work = next.mapped();
                if (!work.steps) work.limit = read_ < plan_.budget ? plan_.budget - read_ : 0;
            }
        }
        if (wakeWalk) ready_.notify_one();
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
            outcome.listedKey = work.key;
            if (work.limit == 0) return outcome;
            ListingStep listing = listStep(*work.context, plan_.batch, work.limit);
            outcome.read = listing.read;
            if (ranOutOfTime(listing.error)) return outcome;
            auto steps = std::make_shared<ContextSteps>();
            steps->resolved.resize(listing.bindings.size());
            steps->settled = std::vector<std::atomic<bool>>(listing.bindings.size());
            const std::vector<ListedBinding>& bindings = listing.bindings;
            for (size_t i = 0; i < bindings.size(); ++i) {
                if (!bindings[i].context && !plan_.iors) continue;
                Position position = at;
                position.push_back(i);
                outcome.next.emplace(std::move(position), Work{work.context,
                                                               {},
                                                               work.depth,
                                                               steps,
                                                               i,
                                                               bindings[i].component,
                                                               bindings[i].context,
                                                               0});
            }
            steps->listing = std::move(listing);
            outcome.steps.emplace(work.key, std::move(steps));
            return outcome;
        }
        outcome.resolvedIn = work.steps;
        outcome.index = work.index;
        ResolveStep resolved = resolveStep(*work.context, work.component, work.narrow);
        if (ranOutOfTime(resolved.error)) return outcome;
        if (!resolved.error && resolved.child && work.depth < plan_.depthLimit) {
            outcome.context.emplace(resolved.key, Listed{work.depth + 1, 1});
            outcome.listing.emplace(
                at, Work{resolved.child, resolved.key, work.depth + 1, nullptr, 0, {}, false, 0});
        }
        // Each binding's place is this work's alone until it is settled.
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
    if (outcome.listedKey) {
        if (const auto listed = listedAt_.find(*outcome.listedKey); listed != listedAt_.end()) {
            --listed->second.open;
        }
    }
    if (outcome.resolvedIn) {
        outcome.resolvedIn->settled[outcome.index].store(true, std::memory_order_release);
    }
    size_t added = outcome.next.size();
    pending_.merge(outcome.next);
    if (!outcome.context.empty() && read_ < plan_.budget) {
        const auto& [key, found] = *outcome.context.begin();
        const auto listed = listedAt_.find(key);
        if (listed == listedAt_.end() || found.depth < listed->second.depth) {
            if (listed == listedAt_.end()) {
                listedAt_.merge(outcome.context);
            } else {
                listed->second.depth = found.depth;
                ++listed->second.open;
            }
            added += outcome.listing.size();
            pending_.merge(outcome.listing);
        }
    }
    return added;
}

}  // namespace quorvel::naming::tree
