// Checks of bind, rebind, resolve and unbind, and of unusual names.
#include "naming/check/check_functions.hpp"

#include "naming/check/check_scope.hpp"
#include "naming/check/listing_mismatch.hpp"
#include "naming/harness/call_outcomes.hpp"
#include "naming/proxies/m_nm_context.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/types/nm_not_found_ex.hpp"
#include "naming/types/nm_repository_ids.hpp"

#include <cstdio>

namespace quorvel::naming::check {

namespace {

// The NotFound a check expects, as a detail shows it.
std::string notFoundText(const char* why, const harness::Components& rest) {
    return std::string("NotFound why=") + why + " rest_of_name=" + harness::shown(rest);
}

// True when raised is NotFound with this reason and rest_of_name.
bool isNotFound(const std::shared_ptr<orb::cOrbException>& raised, int32_t why,
                const harness::Components& rest) {
    const auto* notFound = dynamic_cast<const c_NmNotFoundEx*>(raised.get());
    return notFound && harness::isException(raised, NmRepositoryId::kNotFound) &&
           notFound->why == why && componentsOf(notFound->rest_of_name.get()) == rest;
}

// What a binding looks like from outside: how often the work context lists
// it, with which type, and what resolve gives for it.
struct BindingState {
    size_t listed = 0;
    int32_t type = -1;
    harness::ReferenceIdentity resolved;
};

BindingState stateOf(CheckScope& s, const harness::Component& component) {
    BindingState state;
    s.step("list of the work context", "its bindings");
    for (const harness::SeenBinding& binding : harness::walkListing(s.work(), 100, 10).bindings) {
        if (binding.component == component) {
            ++state.listed;
            state.type = binding.type;
        }
    }
    s.step("resolve " + formatStringName(component), "the reference bound");
    if (state.listed == 1)
        state.resolved = harness::identityOf(s.work().resolve(nameOf({component})));
    return state;
}

std::string shown(const BindingState& state) {
    if (state.listed == 0) return "not listed";
    if (state.listed > 1) return "listed " + std::to_string(state.listed) + " times";
    const std::string type = state.type == 0   ? "an object binding"
                             : state.type == 1 ? "a context binding"
                                               : "a binding of type " + std::to_string(state.type);
    return type + " to " + harness::shown(state.resolved);
}

// What a rebind of the other type did: "" and a description of a sound
// outcome (refused with the binding kept, or replaced), or broken set.
std::string rebindOutcome(const std::shared_ptr<orb::cOrbException>& raised,
                          const BindingState& after, int32_t oldType,
                          const harness::ReferenceIdentity& oldRef, int32_t newType,
                          const harness::ReferenceIdentity& newRef, bool& broken) {
    const bool kept = after.listed == 1 && after.type == oldType && after.resolved == oldRef;
    const bool replaced = after.listed == 1 && after.type == newType && after.resolved == newRef;
    if (raised && kept) return "refused with " + harness::replyText(raised) + ", the binding kept";
    if (!raised && replaced) return "replaced it";
    broken = true;
    return harness::replyText(raised) + ", then " + shown(after);
}

// "47 72 C3 BC" for the octets of text.
std::string octetsOf(const std::string& text) {
    std::string out;
    for (const unsigned char c : text) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", c);
        if (!out.empty()) out += ' ';
        out += hex;
    }
    return out;
}

}  // namespace

CheckOutcome checkBindResolve(CheckScope& s) {
    const auto object = s.object();
    const harness::Name n = nameOf({"o"});
    s.step("bind o", "a normal reply");
    s.work().bind(n, object);
    s.step("resolve o", "the reference bound");
    const harness::ReferenceIdentity got = harness::identityOf(s.work().resolve(n));
    if (got != harness::identityOf(object)) {
        return failed("bind o, then resolve o", harness::shown(got),
                      harness::shown(harness::identityOf(object)));
    }
    return passed();
}

CheckOutcome checkBindAlreadyBound(CheckScope& s) {
    const auto first = s.object();
    const harness::Name n = nameOf({"o"});
    s.step("bind o", "a normal reply");
    s.work().bind(n, first);
    s.step("bind o again, another reference", "AlreadyBound");
    const auto raised = harness::userExceptionOf([&] { s.work().bind(n, s.object()); });
    if (!harness::isException(raised, NmRepositoryId::kAlreadyBound)) {
        return failed("bind o twice", harness::replyText(raised), "AlreadyBound");
    }
    s.step("resolve o", "the first reference");
    const harness::ReferenceIdentity got = harness::identityOf(s.work().resolve(n));
    if (got != harness::identityOf(first)) {
        return failed("bind o twice, then resolve o", harness::shown(got),
                      harness::shown(harness::identityOf(first)) + ", the first binding");
    }
    return passed();
}

CheckOutcome checkRebindObject(CheckScope& s) {
    const harness::Name n = nameOf({"o"});
    s.step("bind o", "a normal reply");
    s.work().bind(n, s.object());
    const auto second = s.object();
    s.step("rebind o", "a normal reply");
    s.work().rebind(n, second);
    s.step("resolve o", "the reference of the rebind");
    const harness::ReferenceIdentity got = harness::identityOf(s.work().resolve(n));
    if (got != harness::identityOf(second)) {
        return failed("bind o, rebind o to another reference, resolve o", harness::shown(got),
                      harness::shown(harness::identityOf(second)));
    }
    return passed();
}

CheckOutcome checkRebindOtherType(CheckScope& s) {
    bool broken = false;
    // rebind of an object over a context binding.
    const harness::Component c{"c", ""};
    s.step("bind_new_context c", "a new context");
    // Destroyed by the clean-up also when a rebind leaves it bound nowhere.
    const auto made = s.bindNewContext(nameOf({c}));
    const harness::ReferenceIdentity context = harness::identityOf(made);
    const auto object = s.object();
    s.step("rebind c to an object", "a normal reply or NotFound");
    const auto first = harness::userExceptionOf([&] { s.work().rebind(nameOf({c}), object); });
    const std::string overContext =
        rebindOutcome(first, stateOf(s, c), 1, context, 0, harness::identityOf(object), broken);
    // rebind_context of a context over an object binding.
    const harness::Component o{"o", ""};
    const auto bound = s.object();
    s.step("bind o", "a normal reply");
    s.work().bind(nameOf({o}), bound);
    const auto fresh = s.newContext();
    s.step("rebind_context o to a new context", "a normal reply or NotFound");
    const auto second =
        harness::userExceptionOf([&] { s.work().rebindContext(nameOf({o}), fresh); });
    const std::string overObject =
        rebindOutcome(second, stateOf(s, o), 0, harness::identityOf(bound), 1,
                      harness::identityOf(fresh), broken);

    const std::string sent = "rebind over a context binding, rebind_context over an object binding";
    const std::string got = "rebind " + overContext + ", rebind_context " + overObject;
    if (broken) {
        return failed(sent, got,
                      "the old binding kept (with an exception) or the new one in its place, "
                      "listed once with its type");
    }
    return informed(sent, got, "either, the standard leaves it to the server");
}

CheckOutcome checkResolveMissingNode(CheckScope& s) {
    s.step("bind_new_context a", "a new context");
    s.bindNewContext(nameOf({"a"}));
    const harness::Components rest = {{"b", ""}, {"c", ""}};
    s.step("resolve a/b/c, b unbound", notFoundText("missing_node", rest));
    const auto raised = harness::userExceptionOf([&] {
        s.work().resolve(nameOf({"a", "b", "c"}));
    });
    if (!isNotFound(raised, 0, rest)) {
        return failed("resolve a/b/c with a a context and b unbound", harness::replyText(raised),
                      notFoundText("missing_node", rest));
    }
    return passed();
}

CheckOutcome checkResolveNotContext(CheckScope& s) {
    // The object bound is a live naming context, bound with bind: an
    // object binding, which takes no part in resolving a compound name
    // whatever the object is, and a server that looks at the object
    // instead of the binding shows it by resolving through.
    s.step("new_context, bind a to it as an object", "a normal reply");
    s.work().bind(nameOf({"a"}), s.newContext());
    const harness::Components rest = {{"a", ""}, {"b", ""}};
    s.step("resolve a/b, a an object", notFoundText("not_context", rest));
    const auto raised = harness::userExceptionOf([&] { s.work().resolve(nameOf({"a", "b"})); });
    if (!isNotFound(raised, 1, rest)) {
        return failed("resolve a/b with a bound to an object", harness::replyText(raised),
                      notFoundText("not_context", rest));
    }
    return passed();
}

CheckOutcome checkResolveCompound(CheckScope& s) {
    s.step("bind_new_context x", "a new context");
    s.bindNewContext(nameOf({"x"}));
    s.step("bind_new_context x/y", "a new context");
    s.bindNewContext(nameOf({"x", "y"}));
    const auto object = s.object();
    s.step("bind x/y/o", "a normal reply");
    s.work().bind(nameOf({"x", "y", "o"}), object);
    s.step("resolve x/y/o", "the reference bound");
    const harness::ReferenceIdentity whole =
        harness::identityOf(s.work().resolve(nameOf({"x", "y", "o"})));
    if (whole != harness::identityOf(object)) {
        return failed("bind x/y/o, then resolve x/y/o", harness::shown(whole),
                      harness::shown(harness::identityOf(object)));
    }
    // Through the contexts one at a time: the same object.
    s.step("resolve x, then y/o in it", "the reference bound");
    const auto x = m_NmContext::narrow(s.work().resolve(nameOf({"x"})));
    const harness::ReferenceIdentity stepwise =
        harness::identityOf(x ? x->resolve(nameOf({"y", "o"})) : nullptr);
    if (stepwise != harness::identityOf(object)) {
        return failed("resolve x, then y/o in x", harness::shown(stepwise),
                      harness::shown(harness::identityOf(object)));
    }
    return passed();
}

CheckOutcome checkUnbindRemoves(CheckScope& s) {
    const harness::Name n = nameOf({"o"});
    s.step("bind o", "a normal reply");
    s.work().bind(n, s.object());
    s.step("unbind o", "a normal reply");
    s.work().unbind(n);
    s.step("resolve o after unbind o", "NotFound");
    const auto raised = harness::userExceptionOf([&] { s.work().resolve(n); });
    if (!isNotFound(raised, 0, {{"o", ""}})) {
        return failed("bind o, unbind o, resolve o", harness::replyText(raised),
                      notFoundText("missing_node", {{"o", ""}}));
    }
    s.step("list after unbind o", "no bindings");
    const harness::ListingWalk walk = harness::walkListing(s.work(), 10, 1);
    if (const std::string mismatch = listingMismatch(walk.bindings, {}); !mismatch.empty()) {
        return failed("bind o, unbind o, list", mismatch, "no bindings");
    }
    return passed();
}

CheckOutcome checkUnbindMissing(CheckScope& s) {
    s.step("unbind o, never bound", "NotFound");
    const auto raised = harness::userExceptionOf([&] { s.work().unbind(nameOf({"o"})); });
    const auto* notFound = dynamic_cast<const c_NmNotFoundEx*>(raised.get());
    if (!notFound || notFound->why != 0) {
        return failed("unbind o in an empty context", harness::replyText(raised),
                      "NotFound why=missing_node");
    }
    return passed();
}

CheckOutcome checkNameEmpty(CheckScope& s) {
    const harness::Name empty = nameOf(harness::Components{});
    std::string wrong;
    const auto expect = [&](const char* operation, auto call) {
        s.step(std::string(operation) + " of a name of no components", "InvalidName");
        const auto raised = harness::userExceptionOf(call);
        if (!harness::isException(raised, NmRepositoryId::kInvalidName)) {
            wrong += (wrong.empty() ? "" : ", ") + std::string(operation) + ": " +
                     harness::replyText(raised);
        }
    };
    expect("bind", [&] { s.work().bind(empty, s.object()); });
    expect("resolve", [&] { s.work().resolve(empty); });
    expect("unbind", [&] { s.work().unbind(empty); });
    if (!wrong.empty()) {
        return failed("bind, resolve and unbind of a name of no components", wrong,
                      "InvalidName from each");
    }
    return passed();
}

CheckOutcome checkNameLatin1(CheckScope& s) {
    // Letters of ISO-8859-1 beyond ASCII, written here in UTF-8, the ORB's
    // text: the ORB converts them to the code set of the connection.
    const harness::Component c{"Grüße-çàÿ-ÆØÅ", "éñ"};
    const auto object = s.object();
    s.step("bind " + formatStringName(c), "a normal reply");
    s.work().bind(nameOf({c}), object);
    s.step("list of the work context", "the one binding");
    const harness::ListingWalk walk = harness::walkListing(s.work(), 10, 1);
    if (walk.bindings.size() != 1 || walk.bindings.front().component != c) {
        std::string got = std::to_string(walk.bindings.size()) + " bindings";
        if (walk.bindings.size() == 1) {
            const harness::Component& listed = walk.bindings.front().component;
            got = "id " + octetsOf(listed.id) + " kind " + octetsOf(listed.kind);
        }
        return failed("bind of id " + octetsOf(c.id) + " kind " + octetsOf(c.kind) + ", then list",
                      got, "the same octets (UTF-8 shown)");
    }
    s.step("resolve " + formatStringName(c), "the reference bound");
    const harness::ReferenceIdentity got = harness::identityOf(s.work().resolve(nameOf({c})));
    if (got != harness::identityOf(object)) {
        return failed("resolve " + formatStringName(c), harness::shown(got),
                      harness::shown(harness::identityOf(object)));
    }
    return passed();
}

CheckOutcome checkNameLong(CheckScope& s) {
    // 4,096 characters that are not all alike, so that a cut or a shift
    // shows.
    constexpr size_t kLongId = 4096;
    constexpr int kComponents = 32;
    std::string id;
    for (size_t i = 0; id.size() < kLongId; ++i) id += static_cast<char>('a' + i % 26);
    const harness::Component longOne{id, ""};
    const auto object = s.object();
    s.step("bind of an id of 4096 characters", "a normal reply");
    s.work().bind(nameOf({longOne}), object);
    s.step("list of the work context", "the one binding");
    const harness::ListingWalk walk = harness::walkListing(s.work(), 10, 1);
    if (walk.bindings.size() != 1 || walk.bindings.front().component != longOne) {
        const std::string got =
            walk.bindings.size() == 1
                ? "an id of " + std::to_string(walk.bindings.front().component.id.size()) +
                      " characters, not the same"
                : std::to_string(walk.bindings.size()) + " bindings";
        return failed("bind of an id of 4096 characters, then list", got, "the same id");
    }
    s.step("resolve of the id of 4096 characters", "the reference bound");
    if (harness::identityOf(s.work().resolve(nameOf({longOne}))) != harness::identityOf(object)) {
        return failed("resolve of the id of 4096 characters", "another reference",
                      harness::shown(harness::identityOf(object)));
    }
    // 31 nested contexts below the work context and an object at the end.
    harness::Components path;
    for (int i = 1; i < kComponents; ++i) {
        // Not "c" + to_string(i): GCC 12 takes that for an overlapping copy
        // when optimising, and warns.
        path.push_back({std::string(1, 'c').append(std::to_string(i)), ""});
        s.step("bind_new_context of a name of " + std::to_string(i) + " components",
               "a new context");
        s.bindNewContext(nameOf(path));
    }
    path.push_back({"o", ""});
    const auto deep = s.object();
    s.step("bind of a name of 32 components", "a normal reply");
    s.work().bind(nameOf(path), deep);
    s.step("resolve of a name of 32 components", "the reference bound");
    const harness::ReferenceIdentity got = harness::identityOf(s.work().resolve(nameOf(path)));
    if (got != harness::identityOf(deep)) {
        return failed("resolve of c1/.../c31/o through 32 contexts", harness::shown(got),
                      harness::shown(harness::identityOf(deep)));
    }
    return passed();
}

}  // namespace quorvel::naming::check
