// Checks of new_context, bind_new_context, bind_context and destroy.
#include "naming/check/check_functions.hpp"

#include "naming/check/check_scope.hpp"
#include "naming/check/listing_mismatch.hpp"
#include "naming/harness/call_outcomes.hpp"
#include "naming/proxies/nm_binding_iterator.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/types/nm_binding_seq.hpp"
#include "naming/types/nm_repository_ids.hpp"

namespace quorvel::naming::check {

namespace {

// An object bound as o in context resolves through the work context under
// path/o: "" when it does, else what came back.
std::string resolvesThrough(CheckScope& s, c_NmContext& context, const harness::Components& path) {
    const auto object = s.object();
    s.step("bind o in the new context", "a normal reply");
    context.bind(nameOf({"o"}), object);
    harness::Components whole = path;
    whole.push_back({"o", ""});
    s.step("resolve " + formatStringName(whole), "the reference bound");
    const harness::ReferenceIdentity got = harness::identityOf(s.work().resolve(nameOf(whole)));
    return got == harness::identityOf(object)
               ? ""
               : harness::shown(got) + ", not " + harness::shown(harness::identityOf(object));
}

}  // namespace

CheckOutcome checkContextNew(CheckScope& s) {
    s.step("new_context", "a new context");
    const auto context = s.newContext();
    if (!context) return failed("new_context", "no object", "a new context");
    s.step("list of the context that made it", "no bindings");
    const harness::ListingWalk walk = harness::walkListing(s.work(), 10, 1);
    if (const std::string mismatch = listingMismatch(walk.bindings, {}); !mismatch.empty()) {
        return failed("new_context, then list of the context that made it", mismatch,
                      "no bindings: the new context is bound nowhere");
    }
    const auto object = s.object();
    s.step("bind o in the new context", "a normal reply");
    context->bind(nameOf({"o"}), object);
    s.step("resolve o in the new context", "the reference bound");
    const harness::ReferenceIdentity got = harness::identityOf(context->resolve(nameOf({"o"})));
    if (got != harness::identityOf(object)) {
        return failed("bind o and resolve o in the new context", harness::shown(got),
                      harness::shown(harness::identityOf(object)));
    }
    return passed();
}

CheckOutcome checkContextBindNew(CheckScope& s) {
    s.step("bind_new_context c", "a new context");
    const auto context = s.bindNewContext(nameOf({"c"}));
    if (!context) return failed("bind_new_context c", "no object", "a new context");
    s.step("list", "c as a context binding");
    const harness::ListingWalk walk = harness::walkListing(s.work(), 10, 1);
    if (const std::string mismatch = listingMismatch(walk.bindings, {{"c", 1}});
        !mismatch.empty()) {
        return failed("bind_new_context c, then list", mismatch, "c, a context binding, once");
    }
    if (const std::string wrong = resolvesThrough(s, *context, {{"c", ""}}); !wrong.empty()) {
        return failed("bind o in the new context, resolve c/o", wrong, "the reference bound");
    }
    return passed();
}

CheckOutcome checkContextBindContext(CheckScope& s) {
    s.step("new_context", "a new context");
    const auto context = s.newContext();
    if (!context) return failed("new_context", "no object", "a new context");
    s.step("bind_context c", "a normal reply");
    s.work().bindContext(nameOf({"c"}), context);
    s.step("list", "c as a context binding");
    const harness::ListingWalk walk = harness::walkListing(s.work(), 10, 1);
    if (const std::string mismatch = listingMismatch(walk.bindings, {{"c", 1}});
        !mismatch.empty()) {
        return failed("bind_context c, then list", mismatch, "c, a context binding, once");
    }
    if (const std::string wrong = resolvesThrough(s, *context, {{"c", ""}}); !wrong.empty()) {
        return failed("bind o in the context bound as c, resolve c/o", wrong,
                      "the reference bound");
    }
    return passed();
}

CheckOutcome checkContextDestroyNotEmpty(CheckScope& s) {
    s.step("bind_new_context c", "a new context");
    const auto context = s.bindNewContext(nameOf({"c"}));
    if (!context) return failed("bind_new_context c", "no object", "a new context");
    const auto object = s.object();
    s.step("bind c/o", "a normal reply");
    s.work().bind(nameOf({"c", "o"}), object);
    s.step("destroy of c, which holds o", "NotEmpty");
    const auto raised = harness::userExceptionOf([&] { context->destroy(); });
    if (!harness::isException(raised, NmRepositoryId::kNotEmpty)) {
        return failed("destroy of c holding o", harness::replyText(raised), "NotEmpty");
    }
    s.step("resolve c/o after the refused destroy", "the reference bound");
    const harness::ReferenceIdentity got =
        harness::identityOf(s.work().resolve(nameOf({"c", "o"})));
    if (got != harness::identityOf(object)) {
        return failed("destroy of c holding o, then resolve c/o", harness::shown(got),
                      harness::shown(harness::identityOf(object)) + ": c and o kept");
    }
    return passed();
}

CheckOutcome checkContextDestroy(CheckScope& s) {
    s.step("new_context", "a new context");
    const auto context = s.newContext();
    if (!context) return failed("new_context", "no object", "a new context");
    s.step("destroy of the empty new context", "a normal reply");
    context->destroy();
    s.step("list(1) on the destroyed context", "OBJECT_NOT_EXIST");
    const auto raised = harness::systemExceptionOf([&] {
        std::shared_ptr<c_NmBindingSeq> list;
        std::shared_ptr<c_NmBindingIterator> iterator;
        context->list(1, list, iterator);
        if (iterator) iterator->destroy();
    });
    if (!raised || raised->kind() != orb::SystemExceptionKind::OBJECT_NOT_EXIST) {
        return failed("destroy of an empty context, then list(1) on it", harness::replyText(raised),
                      "OBJECT_NOT_EXIST");
    }
    return passed();
}

}  // namespace quorvel::naming::check
