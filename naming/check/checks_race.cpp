// Checks of what callers at the same moment do to each other: binds of
// one name, binds and unbinds in one context, a listing while others bind,
// a destroy while others bind. Each runs rounds on --threads callers that
// start together (race_crew.hpp), within the bounds of race_limits.hpp.
#include "naming/check/check_functions.hpp"

#include "naming/check/check_scope.hpp"
#include "naming/check/listing_mismatch.hpp"
#include "naming/check/race_crew.hpp"
#include "naming/check/race_limits.hpp"
#include "naming/harness/call_outcomes.hpp"
#include "naming/proxies/nm_binding_iterator.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/types/nm_binding_seq.hpp"
#include "orb/base/orb_globals.hpp"

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

namespace quorvel::naming::check {

namespace {

using Clock = std::chrono::steady_clock;

// The rounds of one race check: numbered from 1, none started once the
// budget is spent.
class Rounds {
public:
    explicit Rounds(size_t planned) : planned_(planned), start_(Clock::now()) {}

    // The next round's number; false when all ran or the budget is spent.
    bool next(CheckScope& s) {
        s.step("round " + std::to_string(ran_ + 1), "a round");
        if (ran_ == planned_ || Clock::now() - start_ >= kRaceCheckBudget) return false;
        ++ran_;
        return true;
    }
    size_t number() const { return ran_; }
    // "round3": the name of the round's own context.
    std::string contextName() const { return "round" + std::to_string(ran_); }
    // "round 3 of 20: "
    std::string named() const {
        return "round " + std::to_string(ran_) + " of " + std::to_string(planned_) + ": ";
    }
    // What a check that found nothing says.
    std::string summary(size_t threads) const {
        std::string text = "no race lost in " + std::to_string(ran_) + " rounds of " +
                           std::to_string(threads) + " threads";
        if (ran_ < planned_) {
            text += " (of " + std::to_string(planned_) + " planned: the " +
                    std::to_string(kRaceCheckBudget.count()) + " ms bound was reached)";
        }
        return text;
    }

private:
    size_t planned_;
    size_t ran_ = 0;
    Clock::time_point start_;
};

// A new context of the round's own, bound in the work context as
// contextName().
std::shared_ptr<c_NmContext> roundContext(CheckScope& s, const Rounds& rounds) {
    s.step(rounds.named() + "bind_new_context " + rounds.contextName(), "a new context");
    std::shared_ptr<c_NmContext> context = s.bindNewContext(nameOf({rounds.contextName()}));
    if (!context) {
        orb::OrbGlobals::instance().raiseError(1, "bind_new_context returned no context", "");
    }
    return context;
}

size_t crewSize(CheckScope& s) { return static_cast<size_t>(s.settings().threads); }

// Each thread's outcome: the crew's (what escaped a body), else its own.
std::vector<std::string> merged(const std::vector<std::string>& escaped,
                                std::vector<std::string> own) {
    for (size_t t = 0; t < own.size(); ++t) {
        if (!escaped[t].empty()) own[t] = escaped[t];
    }
    return own;
}

std::vector<std::shared_ptr<orb::cOrbObject>> objects(CheckScope& s, size_t count) {
    std::vector<std::shared_ptr<orb::cOrbObject>> made;
    for (size_t i = 0; i < count; ++i) made.push_back(s.object());
    return made;
}

// Binds every name in into context, from all the crew's threads at once;
// "" or what the first one that failed got.
std::string bindAll(const RaceCrew& crew, CheckScope& s, c_NmContext& context,
                    const std::vector<std::string>& names) {
    const auto refs = objects(s, names.size());
    std::vector<std::string> got(crew.threads());
    const auto escaped = crew.run([&](size_t t, Clock::time_point) {
        for (size_t i = t; i < names.size() && got[t].empty(); i += crew.threads()) {
            const std::string outcome =
                harness::callOutcome([&] { context.bind(nameOf({names[i]}), refs[i]); });
            if (outcome != harness::kNormalReply) got[t] = "bind " + names[i] + ": " + outcome;
        }
    });
    for (const std::string& outcome : merged(escaped, got)) {
        if (!outcome.empty()) return outcome;
    }
    return {};
}

}  // namespace

CheckOutcome checkRaceBindSameName(CheckScope& s) {
    const RaceCrew crew(crewSize(s));
    Rounds rounds(kBindSameNameRounds);
    while (rounds.next(s)) {
        const std::string name = "r" + std::to_string(rounds.number());
        const auto refs = objects(s, crew.threads());
        std::vector<std::string> got(crew.threads());
        s.step(rounds.named() + "bind " + name + " from " + std::to_string(crew.threads()) +
                   " threads at once",
               "one normal reply, AlreadyBound for the others");
        const auto escaped = crew.run([&](size_t t, Clock::time_point) {
            got[t] = harness::callOutcome([&] { s.work().bind(nameOf({name}), refs[t]); });
        });
        const std::vector<std::string> outcomes = merged(escaped, got);
        std::vector<size_t> winners;
        bool othersRefused = true;
        for (size_t t = 0; t < outcomes.size(); ++t) {
            if (outcomes[t] == harness::kNormalReply) {
                winners.push_back(t);
            } else if (outcomes[t] != "AlreadyBound") {
                othersRefused = false;
            }
        }
        const std::string sent = rounds.named() + std::to_string(crew.threads()) +
                                 " threads bind " + name + " at once, each its own object";
        const std::string expected = "exactly one normal reply and AlreadyBound for the other " +
                                     std::to_string(crew.threads() - 1) + ", then " + name +
                                     " resolving to the winner's object";
        if (winners.size() != 1 || !othersRefused) {
            return failed(sent, "thread outcomes: " + tally(outcomes), expected);
        }
        s.step(rounds.named() + "resolve " + name, "the winner's object");
        const harness::ReferenceIdentity bound =
            harness::identityOf(s.work().resolve(nameOf({name})));
        const harness::ReferenceIdentity winner = harness::identityOf(refs[winners.front()]);
        if (bound != winner) {
            return failed(sent,
                          "thread " + std::to_string(winners.front()) + " won, but " + name +
                              " resolves to " + harness::shown(bound),
                          expected + " (" + harness::shown(winner) + ")");
        }
    }
    return passed(rounds.summary(crew.threads()));
}

CheckOutcome checkRaceBindUnbind(CheckScope& s) {
    const RaceCrew crew(crewSize(s));
    Rounds rounds(kBindUnbindRounds);
    while (rounds.next(s)) {
        const std::string round = rounds.contextName();
        const std::shared_ptr<c_NmContext> context = roundContext(s, rounds);
        std::vector<std::vector<std::shared_ptr<orb::cOrbObject>>> refs;
        for (size_t t = 0; t < crew.threads(); ++t) refs.push_back(objects(s, kBindUnbindNames));
        // Each thread's names, and which of them it left bound.
        std::vector<std::vector<bool>> bound(crew.threads(),
                                             std::vector<bool>(kBindUnbindNames, false));
        std::vector<std::string> got(crew.threads());
        std::vector<std::string> firsts(crew.threads());  // each thread's failure, whole
        const auto nameOfThread = [](size_t t, size_t k) {
            return "t" + std::to_string(t) + "-" + std::to_string(k);
        };
        s.step(rounds.named() + std::to_string(crew.threads()) +
                   " threads bind and unbind names of their own",
               "a normal reply to each");
        const auto escaped = crew.run([&](size_t t, Clock::time_point) {
            // Step i binds or unbinds name i mod K, whichever it is not.
            for (size_t i = 0; i < kBindUnbindSteps; ++i) {
                const size_t k = (i * 7 + t) % kBindUnbindNames;
                const std::string name = nameOfThread(t, k);
                const bool unbinding = bound[t][k];
                const std::string outcome = harness::callOutcome([&] {
                    if (unbinding) {
                        context->unbind(nameOf({name}));
                    } else {
                        context->bind(nameOf({name}), refs[t][k]);
                    }
                });
                if (outcome != harness::kNormalReply) {
                    const std::string call = unbinding ? "unbind" : "bind";
                    got[t] = call + ": " + outcome.substr(0, outcome.find(' '));
                    firsts[t] = "thread " + std::to_string(t) + ", step " + std::to_string(i + 1) +
                                ": " + call + " " + name + ": " + outcome;
                    return;
                }
                bound[t][k] = !unbinding;
            }
        });
        const std::string sent = rounds.named() + std::to_string(crew.threads()) +
                                 " threads, each " + std::to_string(kBindUnbindSteps) +
                                 " binds and unbinds of names of its own (t<thread>-<n>) in " +
                                 round + ", then list of " + round;
        const std::string expected =
            "a normal reply to every bind and unbind, then exactly the names the threads left "
            "bound: no lost binding, no phantom";
        const std::vector<std::string> outcomes = merged(escaped, got);
        for (size_t t = 0; t < outcomes.size(); ++t) {
            if (outcomes[t].empty()) continue;
            const std::string first = firsts[t].empty() ? outcomes[t] : firsts[t];
            return failed(sent, "thread outcomes: " + tally(outcomes) + "; the first: " + first,
                          expected);
        }
        std::map<std::string, int32_t> left;
        for (size_t t = 0; t < crew.threads(); ++t) {
            for (size_t k = 0; k < kBindUnbindNames; ++k) {
                if (bound[t][k]) left[nameOfThread(t, k)] = 0;
            }
        }
        s.step(rounds.named() + "list of " + round, "the names each thread left bound");
        const harness::ListingWalk walk =
            harness::walkListing(*context, 100, crew.threads() * kBindUnbindNames);
        std::string mismatch = walk.problem;
        if (mismatch.empty()) mismatch = listingMismatch(walk.bindings, left);
        if (!mismatch.empty()) {
            return failed(sent, mismatch + " (" + std::to_string(left.size()) + " left bound)",
                          expected);
        }
    }
    return passed(rounds.summary(crew.threads()));
}

CheckOutcome checkRaceListWhileBinding(CheckScope& s) {
    const RaceCrew crew(crewSize(s));
    Rounds rounds(kListRounds);
    while (rounds.next(s)) {
        const std::string round = rounds.contextName();
        const std::shared_ptr<c_NmContext> context = roundContext(s, rounds);
        std::vector<std::string> stayed;
        for (size_t i = 0; i < kListStayed; ++i) stayed.push_back("s" + std::to_string(i));
        s.step(rounds.named() + "bind " + std::to_string(kListStayed) + " names in " + round,
               "a normal reply to each");
        if (const std::string wrong = bindAll(crew, s, *context, stayed); !wrong.empty()) {
            return failed(rounds.named() + "bind s0 ... in " + round, wrong, "a normal reply");
        }
        std::vector<std::shared_ptr<orb::cOrbObject>> refs = objects(s, crew.threads());
        std::vector<std::string> got(crew.threads());
        std::atomic<bool> walked = false;
        harness::ListingWalk walk;
        s.step(rounds.named() + "list of " + round + " while others bind", "each binding once");
        const auto escaped = crew.run([&](size_t t, Clock::time_point) {
            if (t == 0) {
                got[t] = harness::callOutcome([&] {
                    walk = harness::walkListing(*context, kListBatch, kListStayed + crew.threads(),
                                                false);
                });
                walked = true;
                return;
            }
            // Bind and unbind names of its own until the walk is done.
            for (size_t i = 0; i < kListBinderPairs && !walked; ++i) {
                const std::string name = "b" + std::to_string(t) + "-" + std::to_string(i);
                std::string outcome =
                    harness::callOutcome([&] { context->bind(nameOf({name}), refs[t]); });
                if (outcome == harness::kNormalReply) {
                    outcome = harness::callOutcome([&] { context->unbind(nameOf({name})); });
                }
                if (outcome != harness::kNormalReply) {
                    got[t] = "bind and unbind " + name + ": " + outcome;
                    return;
                }
            }
        });
        const std::string sent =
            rounds.named() + "list(" + std::to_string(kListBatch) + ") and next_n(" +
            std::to_string(kListBatch) + ") of " + round + " (" + std::to_string(kListStayed) +
            " bindings that stay) while " + std::to_string(crew.threads() - 1) +
            " threads bind and unbind names of their own there";
        const std::string expected =
            "a normal reply to every call, a listing that ends, no binding listed twice, and "
            "every one of the " +
            std::to_string(kListStayed) + " that stayed bound listed";
        const std::vector<std::string> outcomes = merged(escaped, got);
        for (size_t t = 0; t < outcomes.size(); ++t) {
            if (outcomes[t] != (t == 0 ? harness::kNormalReply : "")) {
                return failed(sent, "thread outcomes: " + tally(outcomes), expected);
            }
        }
        if (!walk.problem.empty()) return failed(sent, walk.problem, expected);
        std::map<std::string, size_t> times;
        for (const harness::SeenBinding& binding : walk.bindings) {
            ++times[formatStringName(binding.component)];
        }
        std::vector<std::string> wrong;
        for (const auto& [name, count] : times) {
            if (count > 1) wrong.push_back(name + " listed " + std::to_string(count) + " times");
        }
        for (const std::string& name : stayed) {
            if (!times.count(name)) wrong.push_back(name + " missing, though it stayed bound");
        }
        if (!wrong.empty()) {
            std::string text = std::to_string(wrong.size()) + " wrong: " + wrong.front();
            if (wrong.size() > 1) text += ", " + wrong[1];
            if (wrong.size() > 2) text += ", ...";
            return failed(sent, text, expected);
        }
    }
    return passed(rounds.summary(crew.threads()));
}

CheckOutcome checkRaceDestroyWhileBinding(CheckScope& s) {
    const RaceCrew crew(crewSize(s));
    Rounds rounds(kDestroyRounds);
    while (rounds.next(s)) {
        s.step(rounds.named() + "new_context", "a new context");
        const auto context = s.newContext();
        if (!context) return failed("new_context", "no object", "a new context");
        const auto refs = objects(s, crew.threads());
        const auto offset =
            kDestroyOffsetStep * static_cast<int>(rounds.number() % kDestroyOffsets);
        std::vector<std::string> got(crew.threads());
        s.step(rounds.named() + "destroy while others bind", "NotEmpty, or every bind failing");
        const auto escaped = crew.run([&](size_t t, Clock::time_point released) {
            if (t == 0) {
                got[t] = harness::callOutcome([&] { context->destroy(); });
                return;
            }
            std::this_thread::sleep_until(released + offset);
            got[t] = harness::callOutcome(
                [&] { context->bind(nameOf({"b" + std::to_string(t)}), refs[t]); });
        });
        const std::vector<std::string> outcomes = merged(escaped, got);
        std::map<std::string, int32_t> bound;
        for (size_t t = 1; t < outcomes.size(); ++t) {
            if (outcomes[t] == harness::kNormalReply) bound["b" + std::to_string(t)] = 0;
        }
        const std::string sent = rounds.named() +
                                 "destroy of an empty new context (thread 0) while " +
                                 std::to_string(crew.threads() - 1) + " threads bind into it, " +
                                 std::to_string(offset.count()) + " us after the destroy went out";
        const std::string expected =
            "either NotEmpty with every bind's binding there, or a destroy that returned and "
            "every bind failing (OBJECT_NOT_EXIST or the like)";
        const std::string seen = "thread outcomes: " + tally(outcomes);
        if (outcomes[0] == harness::kNormalReply) {
            if (!bound.empty()) {
                // What became of those bindings: the context asked again.
                s.step(rounds.named() + "list(1) of the destroyed context", "OBJECT_NOT_EXIST");
                const std::string after = harness::callOutcome([&] {
                    std::shared_ptr<c_NmBindingSeq> list;
                    std::shared_ptr<c_NmBindingIterator> iterator;
                    context->list(1, list, iterator);
                    if (iterator) iterator->destroy();
                });
                return failed(sent,
                              seen + "; " + std::to_string(bound.size()) +
                                  " binds succeeded into the destroyed context, which then "
                                  "answers list(1) with " +
                                  after +
                                  " (a server that logs its bindings may now fail to replay "
                                  "that log at its next start)",
                              expected);
            }
            continue;
        }
        if (outcomes[0] != "NotEmpty" || bound.size() != crew.threads() - 1) {
            return failed(sent, seen, expected);
        }
        s.step(rounds.named() + "list of the context that refused its destroy",
               "the bindings made");
        const harness::ListingWalk walk = harness::walkListing(*context, 100, crew.threads());
        std::string mismatch = walk.problem;
        if (mismatch.empty()) mismatch = listingMismatch(walk.bindings, bound);
        if (!mismatch.empty()) return failed(sent, seen + "; then list: " + mismatch, expected);
    }
    return passed(rounds.summary(crew.threads()));
}

}  // namespace quorvel::naming::check
