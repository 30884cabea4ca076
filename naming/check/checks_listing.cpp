// Checks of list and the binding iterator.
#include "naming/check/check_functions.hpp"

#include "naming/check/check_scope.hpp"
#include "naming/check/listing_mismatch.hpp"
#include "naming/harness/call_outcomes.hpp"
#include "naming/proxies/nm_binding_iterator.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/proxies/nm_listing_drain.hpp"
#include "naming/types/nm_binding.hpp"
#include "naming/types/nm_binding_seq.hpp"
#include "orb/base/orb_globals.hpp"

#include <exception>
#include <map>

namespace quorvel::naming::check {

namespace {

// Bindings of list.how-many: more than the largest batch, so that every
// batch size leaves some to the iterator.
constexpr int kHowManyBindings = 105;
// Bindings of the iterator checks.
constexpr int kIteratorBindings = 5;
// Batches of the scale check.
constexpr int32_t kScaleBatch = 100;

// Binds count objects prefix0 ... under the work context; returns what a
// listing must show.
std::map<std::string, int32_t> bindObjects(CheckScope& s, const std::string& prefix, int count) {
    std::map<std::string, int32_t> expected;
    for (int i = 0; i < count; ++i) {
        const std::string id = prefix + std::to_string(i);
        s.step("bind " + id, "a normal reply");
        s.work().bind(nameOf({id}), s.object());
        expected[id] = 0;
    }
    return expected;
}

std::string batchText(int32_t batch, size_t count) {
    return "list(" + std::to_string(batch) + ") and next_n(" + std::to_string(batch) + ") over " +
           std::to_string(count) + " bindings";
}

// The iterator of list(1) over the work context; nullptr when the server
// gave none, with why saying how much the list held.
std::shared_ptr<c_NmBindingIterator> iteratorOfListOne(CheckScope& s,
                                                       std::vector<harness::SeenBinding>& first,
                                                       std::string& why) {
    std::shared_ptr<c_NmBindingSeq> list;
    std::shared_ptr<c_NmBindingIterator> iterator;
    s.step("list(1)", "one binding and an iterator");
    s.work().list(1, list, iterator);
    harness::appendBindings(first, list.get());
    if (!iterator) {
        why = "list(1) of " + std::to_string(kIteratorBindings) + " bindings returned " +
              std::to_string(first.size()) + " and no iterator: nothing to walk";
    }
    return iterator;
}

// Destroys the iterator once f is done, also when f raises.
template <class F>
CheckOutcome withIterator(c_NmBindingIterator& iterator, F&& f) {
    CheckOutcome outcome;
    try {
        outcome = f();
    } catch (...) {
        destroyAfterFailure(iterator);
        throw;
    }
    iterator.destroy();
    return outcome;
}

CheckOutcome walkAll(CheckScope& s, const std::map<std::string, int32_t>& expected, int32_t batch) {
    s.step(batchText(batch, expected.size()), "every binding once");
    const harness::ListingWalk walk = harness::walkListing(s.work(), batch, expected.size());
    if (!walk.problem.empty()) {
        return failed(batchText(batch, expected.size()), walk.problem,
                      "at most " + std::to_string(batch) + " a call, and an end");
    }
    if (const std::string mismatch = listingMismatch(walk.bindings, expected); !mismatch.empty()) {
        return failed(batchText(batch, expected.size()), mismatch,
                      "each binding exactly once over the whole walk");
    }
    return passed();
}

}  // namespace

CheckOutcome checkListAll(CheckScope& s) {
    std::map<std::string, int32_t> expected = bindObjects(s, "o", 5);
    for (const char* id : {"c0", "c1", "c2"}) {
        s.step(std::string("bind_new_context ") + id, "a new context");
        s.bindNewContext(nameOf({id}));
        expected[id] = 1;
    }
    const auto howMany = static_cast<int32_t>(expected.size());
    std::shared_ptr<c_NmBindingSeq> list;
    std::shared_ptr<c_NmBindingIterator> iterator;
    s.step("list(" + std::to_string(howMany) + ")", "every binding");
    s.work().list(howMany, list, iterator);
    std::vector<harness::SeenBinding> listed;
    harness::appendBindings(listed, list.get());
    const std::string sent =
        "list(" + std::to_string(howMany) + ") over " + std::to_string(howMany) + " bindings";
    if (iterator) {
        // It may come, but it holds nothing.
        const CheckOutcome empty = withIterator(*iterator, [&] {
            std::shared_ptr<c_NmBinding> extra;
            s.step("next_one on the iterator of a complete list", "false");
            if (iterator->nextOne(extra)) {
                return failed(sent, "an iterator that still held a binding",
                              "no iterator, or an empty one");
            }
            return passed();
        });
        if (empty.verdict != Verdict::Pass) return empty;
    }
    if (const std::string mismatch = listingMismatch(listed, expected); !mismatch.empty()) {
        return failed(sent, mismatch, "every binding exactly once, with its type");
    }
    return passed();
}

CheckOutcome checkListHowMany(CheckScope& s) {
    const std::map<std::string, int32_t> expected = bindObjects(s, "b", kHowManyBindings);
    for (const int32_t batch : {1, 7, 100}) {
        const CheckOutcome outcome = walkAll(s, expected, batch);
        if (outcome.verdict != Verdict::Pass) return outcome;
    }
    return passed();
}

CheckOutcome checkListTypes(CheckScope& s) {
    std::map<std::string, int32_t> expected = bindObjects(s, "o", 2);
    s.step("bind_new_context c0", "a new context");
    s.bindNewContext(nameOf({"c0"}));
    const auto made = s.newContext();
    s.step("bind_context c1", "a normal reply");
    s.work().bindContext(nameOf({"c1"}), made);
    expected["c0"] = 1;
    expected["c1"] = 1;
    s.step("list(10)", "two object and two context bindings");
    const harness::ListingWalk walk = harness::walkListing(s.work(), 10, expected.size());
    if (const std::string mismatch = listingMismatch(walk.bindings, expected); !mismatch.empty()) {
        return failed("list of o0, o1 (objects), c0 (bind_new_context), c1 (bind_context)",
                      mismatch, "o0 and o1 of type 0 (nobject), c0 and c1 of type 1 (ncontext)");
    }
    return passed();
}

CheckOutcome checkIteratorNextOne(CheckScope& s) {
    const std::map<std::string, int32_t> expected = bindObjects(s, "n", kIteratorBindings);
    std::vector<harness::SeenBinding> listed;
    std::string why;
    const auto iterator = iteratorOfListOne(s, listed, why);
    if (!iterator) return skipped(why);
    const std::string sent = "list(1), then next_one until false, over " +
                             std::to_string(kIteratorBindings) + " bindings";
    return withIterator(*iterator, [&] {
        const size_t limit = harness::walkCallLimit(expected.size(), 1);
        for (size_t call = 0;; ++call) {
            if (call == limit) {
                return failed(sent, "next_one still true after " + std::to_string(limit) + " calls",
                              "false once every binding was given");
            }
            s.step("next_one", "true with a binding, or false at the end");
            std::shared_ptr<c_NmBinding> binding;
            if (!iterator->nextOne(binding)) break;
            if (binding) listed.push_back(harness::seenBinding(*binding));
        }
        if (const std::string mismatch = listingMismatch(listed, expected); !mismatch.empty()) {
            return failed(sent, mismatch, "every binding exactly once");
        }
        return passed();
    });
}

CheckOutcome checkIteratorNextNZero(CheckScope& s) {
    bindObjects(s, "n", kIteratorBindings);
    std::vector<harness::SeenBinding> listed;
    std::string why;
    const auto iterator = iteratorOfListOne(s, listed, why);
    if (!iterator) return skipped(why);
    return withIterator(*iterator, [&] {
        s.step("next_n(0)", "BAD_PARAM");
        size_t given = 0;
        bool more = false;
        const auto raised = harness::systemExceptionOf([&] {
            std::shared_ptr<c_NmBindingSeq> list;
            more = iterator->nextN(0, list);
            given = list ? static_cast<size_t>(list->Length()) : 0;
        });
        if (!raised) {
            return failed("next_n(0) on an iterator of list(1)",
                          std::string("a normal reply (") + (more ? "true" : "false") + ", " +
                              std::to_string(given) + " bindings)",
                          "BAD_PARAM");
        }
        if (raised->kind() != orb::SystemExceptionKind::BAD_PARAM) {
            return failed("next_n(0) on an iterator of list(1)", harness::replyText(raised),
                          "BAD_PARAM");
        }
        return passed();
    });
}

CheckOutcome checkIteratorDestroy(CheckScope& s) {
    bindObjects(s, "n", kIteratorBindings);
    std::vector<harness::SeenBinding> listed;
    std::string why;
    const auto iterator = iteratorOfListOne(s, listed, why);
    if (!iterator) return skipped(why);
    s.step("destroy of the iterator of list(1)", "a normal reply");
    iterator->destroy();
    s.step("next_one on the destroyed iterator", "OBJECT_NOT_EXIST");
    const auto raised = harness::systemExceptionOf([&] {
        std::shared_ptr<c_NmBinding> binding;
        iterator->nextOne(binding);
    });
    if (!raised || raised->kind() != orb::SystemExceptionKind::OBJECT_NOT_EXIST) {
        return failed("destroy of an iterator, then next_one on it", harness::replyText(raised),
                      "OBJECT_NOT_EXIST");
    }
    return passed();
}

CheckOutcome checkScaleList(CheckScope& s) {
    const std::map<std::string, int32_t> expected = bindObjects(s, "s", s.scale());
    return walkAll(s, expected, kScaleBatch);
}

}  // namespace quorvel::naming::check
