// The naming context proxies against a real omniNames: binding, resolving,
// context life cycle, stringified names and the user exceptions as omniNames
// raises them. Every test binds under names of its own, so that the tests
// of the suite, which share one omniNames, do not meet.
#include "tests/naming_interop/naming_interop_support.hpp"

#include "naming/types/nm_memberless_exceptions.hpp"
#include "naming/types/nm_not_found_ex.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_system_exception.hpp"

#include <functional>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::test;

namespace quorvel::test::naming_interop {
namespace {

using Contents = std::map<std::string, int32_t>;

class NamingContextInterop : public NamingInteropTest {};

TEST_F(NamingContextInterop, ResolveReachesTheBoundContextAndUnbindRemovesTheName) {
    auto rootContext = root();
    ASSERT_NE(rootContext, nullptr);
    auto sub = rootContext->newContext();
    ASSERT_NE(sub, nullptr);
    sub->bind(makeName({{"leaf", "obj"}}), anObject());
    rootContext->bind(makeName({{"resolve-sub"}}), sub);

    auto resolved = rootContext->resolve(makeName({{"resolve-sub"}}));
    ASSERT_NE(resolved, nullptr);
    ASSERT_NE(resolved->getObjRef(), nullptr);
    EXPECT_EQ(resolved->getObjRef()->typeId(), kContextExtId);
    auto narrowed = m_NmContext::narrow(resolved);
    ASSERT_NE(narrowed, nullptr);
    EXPECT_EQ(contentsOf(*narrowed), (Contents{{"leaf|obj", 0}}));

    // A binding made through the resolved proxy lands in the sub-context.
    narrowed->bind(makeName({{"via-resolved"}}), anObject());
    EXPECT_EQ(contentsOf(*sub), (Contents{{"leaf|obj", 0}, {"via-resolved|", 0}}));

    rootContext->unbind(makeName({{"resolve-sub"}}));
    const auto raised = userErrorOf([&] { rootContext->resolve(makeName({{"resolve-sub"}})); });
    ASSERT_TRUE(raised) << "resolve after unbind returned";
    const auto notFound = std::dynamic_pointer_cast<c_NmNotFoundEx>(raised->exception);
    ASSERT_NE(notFound, nullptr) << raised->exception->TypeId();
    EXPECT_EQ(raised->source, "resolve");
    EXPECT_EQ(notFound->why, 0);
    // Unbinding drops the name only; the context itself lives on.
    EXPECT_EQ(contentsOf(*sub).size(), 2u);
}

TEST_F(NamingContextInterop, RebindAndRebindContextReplaceTheBinding) {
    auto rootContext = root();
    ASSERT_NE(rootContext, nullptr);
    auto first = rootContext->newContext();
    auto second = rootContext->newContext();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->bind(makeName({{"in-first"}}), anObject());
    second->bind(makeName({{"in-second"}}), anObject());
    const auto name = makeName({{"rebind-target", "k"}});
    const auto resolvedContents = [&] {
        auto context = m_NmContext::narrow(rootContext->resolve(name));
        return context ? contentsOf(*context) : Contents{};
    };

    rootContext->rebind(name, first);  // a new name: rebind binds it
    EXPECT_EQ(resolvedContents(), (Contents{{"in-first|", 0}}));
    EXPECT_EQ(contentsOf(*rootContext).at("rebind-target|k"), 0);

    rootContext->rebind(name, second);
    EXPECT_EQ(resolvedContents(), (Contents{{"in-second|", 0}}));

    rootContext->rebindContext(name, first);
    EXPECT_EQ(resolvedContents(), (Contents{{"in-first|", 0}}));
    EXPECT_EQ(contentsOf(*rootContext).at("rebind-target|k"), 1) << "now bound as a context";
}

TEST_F(NamingContextInterop, ContextBindingsAreListedAsContexts) {
    auto ext = rootExt();
    ASSERT_NE(ext, nullptr);
    auto parent = ext->bindNewContext(makeName({{"typed-parent"}}));
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->getId(), "IDL:omg.org/CosNaming/NamingContext:1.0");
    auto fresh = ext->newContext();
    ASSERT_NE(fresh, nullptr);

    parent->bindContext(makeName({{"c-bound"}}), fresh);
    auto created = parent->bindNewContext(makeName({{"c-new"}}));
    ASSERT_NE(created, nullptr);
    created->bind(makeName({{"deep", "obj"}}), anObject());
    parent->rebindContext(makeName({{"c-rebound"}}), ext->newContext());
    parent->bind(makeName({{"o-context-as-object"}}), ext->newContext());
    parent->rebind(makeName({{"o-rebound"}}), anObject());

    EXPECT_EQ(contentsOf(*parent), (Contents{{"c-bound|", 1},
                                             {"c-new|", 1},
                                             {"c-rebound|", 1},
                                             {"o-context-as-object|", 0},
                                             {"o-rebound|", 0}}));
    // The context made by bindNewContext is the one under the name.
    auto deep = ext->resolve(makeName({{"typed-parent"}, {"c-new"}, {"deep", "obj"}}));
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->getObjRef()->typeId(), kContextExtId);
}

TEST_F(NamingContextInterop, DestroyRefusesAFullContextAndRemovesAnEmptyOne) {
    auto rootContext = root();
    ASSERT_NE(rootContext, nullptr);
    auto full = rootContext->bindNewContext(makeName({{"destroy-full"}}));
    ASSERT_NE(full, nullptr);
    full->bind(makeName({{"keep"}}), anObject());

    const auto raised = userErrorOf([&] { full->destroy(); });
    ASSERT_TRUE(raised) << "a context with a binding was destroyed";
    EXPECT_NE(std::dynamic_pointer_cast<c_NmNotEmptyEx>(raised->exception), nullptr)
        << raised->exception->TypeId();
    EXPECT_EQ(raised->source, "destroy");
    EXPECT_EQ(contentsOf(*full), (Contents{{"keep|", 0}}));

    full->unbind(makeName({{"keep"}}));
    EXPECT_NO_THROW(full->destroy());
    rootContext->unbind(makeName({{"destroy-full"}}));

    std::shared_ptr<c_NmBindingSeq> bl;
    std::shared_ptr<c_NmBindingIterator> bi;
    const auto gone = errorOf([&] { full->list(10, bl, bi); });
    ASSERT_TRUE(gone) << "a destroyed context still answers";
    EXPECT_EQ(gone->kind(), SystemExceptionKind::OBJECT_NOT_EXIST);
    EXPECT_EQ(gone->source().rfind("list", 0), 0u) << gone->source();
    EXPECT_EQ(bl, nullptr) << "a failed list leaves bl as it was";
}

// NotFound as omniNames fills it in: why 0 (missing node) names the rest
// from the missing component on, why 1 (not a context) from the component
// bound to an object on.
TEST_F(NamingContextInterop, NotFoundCarriesWhyAndRestOfName) {
    auto ext = rootExt();
    ASSERT_NE(ext, nullptr);
    ext->bind(makeName({{"nf-object"}}), anObject());
    ASSERT_NE(ext->bindNewContext(makeName({{"nf-context"}})), nullptr);
    const auto object = anObject();
    using Ext = c_NmContextExt;

    struct Case {
        const char* what;
        const char* label;
        std::function<void(Ext&)> call;
        int32_t why;
        std::vector<std::string> rest;
    };
    const std::vector<Case> cases = {
        {"missing first component",
         "resolve",
         [](Ext& c) {
             c.resolve(makeName({{"nf-missing"}, {"x", "k"}}));
         },
         0,
         {"nf-missing|", "x|k"}},
        {"kind differs",
         "resolve",
         [](Ext& c) {
             c.resolve(makeName({{"nf-object", "other"}}));
         },
         0,
         {"nf-object|other"}},
        {"missing inside a context",
         "resolve",
         [](Ext& c) {
             c.resolve(makeName({{"nf-context"}, {"absent"}, {"y"}}));
         },
         0,
         {"absent|", "y|"}},
        {"through an object",
         "resolve",
         [](Ext& c) {
             c.resolve(makeName({{"nf-object"}, {"x"}}));
         },
         1,
         {"nf-object|", "x|"}},
        {"unbind of a missing name",
         "unbind",
         [](Ext& c) {
             c.unbind(makeName({{"nf-context"}, {"absent"}}));
         },
         0,
         {"absent|"}},
        {"bind under an object",
         "bind",
         [&](Ext& c) {
             c.bind(makeName({{"nf-object"}, {"x"}}), object);
         },
         1,
         {"nf-object|", "x|"}},
        {"new context under a missing one",
         "bindNewContext",
         [](Ext& c) {
             c.bindNewContext(makeName({{"nf-missing"}, {"x"}}));
         },
         0,
         {"nf-missing|", "x|"}},
        {"stringified name",
         "resolveStr",
         [](Ext& c) { c.resolveStr("nf-context/absent.k"); },
         0,
         {"absent|k"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto raised = userErrorOf([&] { c.call(*ext); });
        ASSERT_TRUE(raised) << "returned";
        const auto notFound = std::dynamic_pointer_cast<c_NmNotFoundEx>(raised->exception);
        ASSERT_NE(notFound, nullptr) << raised->exception->TypeId();
        EXPECT_EQ(raised->source, c.label);
        EXPECT_EQ(notFound->why, c.why);
        EXPECT_EQ(componentsOf(notFound->rest_of_name), c.rest);
    }
}

// The class a user exception must arrive as, and its repository id.
struct Expected {
    bool (*typed)(const cOrbException&);
    const char* repositoryId;
};

template <class E>
bool isA(const cOrbException& e) {
    return dynamic_cast<const E*>(&e) != nullptr;
}

const Expected kAlreadyBound{&isA<c_NmAlreadyBoundEx>,
                             "IDL:omg.org/CosNaming/NamingContext/AlreadyBound:1.0"};
const Expected kInvalidName{&isA<c_NmInvalidNameEx>,
                            "IDL:omg.org/CosNaming/NamingContext/InvalidName:1.0"};
const Expected kInvalidAddress{&isA<c_NmInvalidAddressEx>,
                               "IDL:omg.org/CosNaming/NamingContextExt/InvalidAddress:1.0"};

TEST_F(NamingContextInterop, MemberlessUserExceptionsArriveTyped) {
    auto ext = rootExt();
    ASSERT_NE(ext, nullptr);
    ext->bind(makeName({{"ex-bound"}}), anObject());
    const auto object = anObject();
    const auto context = ext->newContext();
    const auto bound = [] { return makeName({{"ex-bound"}}); };
    const auto empty = [] { return makeName({}); };
    using Ext = c_NmContextExt;

    struct Case {
        const char* label;
        std::function<void(Ext&)> call;
        Expected expected;
    };
    const std::vector<Case> cases = {
        {"bind", [&](Ext& c) { c.bind(bound(), object); }, kAlreadyBound},
        {"bindContext", [&](Ext& c) { c.bindContext(bound(), context); }, kAlreadyBound},
        {"bindNewContext", [&](Ext& c) { c.bindNewContext(bound()); }, kAlreadyBound},
        {"bind", [&](Ext& c) { c.bind(empty(), object); }, kInvalidName},
        {"rebind", [&](Ext& c) { c.rebind(empty(), object); }, kInvalidName},
        {"bindContext", [&](Ext& c) { c.bindContext(empty(), context); }, kInvalidName},
        {"rebindContext", [&](Ext& c) { c.rebindContext(empty(), context); }, kInvalidName},
        {"resolve", [&](Ext& c) { c.resolve(empty()); }, kInvalidName},
        {"unbind", [&](Ext& c) { c.unbind(empty()); }, kInvalidName},
        {"bindNewContext", [&](Ext& c) { c.bindNewContext(empty()); }, kInvalidName},
        {"toString", [&](Ext& c) { c.toString(empty()); }, kInvalidName},
        {"toName", [](Ext& c) { c.toName("a//b"); }, kInvalidName},
        {"resolveStr", [](Ext& c) { c.resolveStr(""); }, kInvalidName},
        // Addresses omniNames refuses; it takes "iiop:" and ":" though.
        {"toUrl", [](Ext& c) { c.toUrl("", "x"); }, kInvalidAddress},
        {"toUrl", [](Ext& c) { c.toUrl("no-protocol", "x"); }, kInvalidAddress},
        {"toUrl", [](Ext& c) { c.toUrl("iiop:1.2@", "x"); }, kInvalidAddress},
        {"toUrl", [](Ext& c) { c.toUrl("127.0.0.1:notaport", "x"); }, kInvalidAddress},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.label) + " #" + std::to_string(i));
        const auto raised = userErrorOf([&] { c.call(*ext); });
        ASSERT_TRUE(raised) << "returned";
        EXPECT_TRUE(c.expected.typed(*raised->exception)) << raised->exception->TypeId();
        EXPECT_EQ(raised->exception->TypeId(), c.expected.repositoryId);
        EXPECT_EQ(raised->source, c.label);
    }
}

TEST_F(NamingContextInterop, StringifiedNamesRoundTrip) {
    auto ext = rootExt();
    ASSERT_NE(ext, nullptr);
    struct Case {
        std::string text;
        std::vector<std::string> components;
    };
    const std::vector<Case> cases = {
        {"a.b/c\\/d.e/f/g\\.h", {"a|b", "c/d|e", "f|", "g.h|"}},
        {".k", {"|k"}},
        {"\\\\", {"\\|"}},
        {"a\\.b.c", {"a.b|c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto name = ext->toName(c.text);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(componentsOf(name), c.components);
        EXPECT_EQ(name->Boundary(), 0);
        EXPECT_EQ(ext->toString(name), c.text);
    }
    EXPECT_EQ(ext->toString(makeName({{"x.y", "k/l"}, {"\\"}})), "x\\.y.k\\/l/\\\\");
}

TEST_F(NamingContextInterop, ToUrlAndResolveStr) {
    auto ext = rootExt();
    ASSERT_NE(ext, nullptr);
    const std::string address = "iiop:1.2@127.0.0.1:" + std::to_string(omniNames().port());
    struct Case {
        std::string name;
        std::string url;
    };
    // omniNames escapes per URL rules and leaves "#" out for an empty name.
    const std::vector<Case> cases = {
        {"x/y", "corbaname:" + address + "#x/y"},
        {"a b/c%d.e", "corbaname:" + address + "#a%20b/c%25d.e"},
        {"", "corbaname:" + address},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ext->toUrl(address, c.name), c.url) << c.name;
    }

    auto holder = ext->bindNewContext(makeName({{"str-holder"}}));
    ASSERT_NE(holder, nullptr);
    auto target = ext->newContext();
    ASSERT_NE(target, nullptr);
    target->bind(makeName({{"mark"}}), anObject());
    holder->bind(makeName({{"target", "ctx"}}), target);

    auto resolved = m_NmContext::narrow(ext->resolveStr("str-holder/target.ctx"));
    ASSERT_NE(resolved, nullptr);
    EXPECT_EQ(contentsOf(*resolved), (Contents{{"mark|", 0}}));
    // The URL omniNames made names the same object for our ORB.
    auto viaUrl =
        m_NmContext::narrow(core_->stringToObject(ext->toUrl(address, "str-holder/target.ctx")));
    ASSERT_NE(viaUrl, nullptr);
    EXPECT_EQ(contentsOf(*viaUrl), (Contents{{"mark|", 0}}));
}

TEST_F(NamingContextInterop, OlderGiopVersionsServeTheProxies) {
    for (const std::string version : {"1.0", "1.1"}) {
        SCOPED_TRACE(version);
        auto ext = rootExt(version);
        ASSERT_NE(ext, nullptr);
        const auto name = makeName({{"giop-" + version, "k"}});
        auto sub = ext->bindNewContext(name);
        ASSERT_NE(sub, nullptr);
        sub->bind(makeName({{"inside"}}), anObject());

        auto resolved = m_NmContext::narrow(ext->resolve(name));
        ASSERT_NE(resolved, nullptr);
        EXPECT_EQ(contentsOf(*resolved), (Contents{{"inside|", 0}}));
        // The dot of the version is escaped in the stringified form.
        EXPECT_EQ(ext->toString(name),
                  "giop-" + version.substr(0, 1) + "\\." + version.substr(2) + ".k");

        const auto raised = userErrorOf([&] { ext->bind(name, anObject()); });
        ASSERT_TRUE(raised);
        EXPECT_NE(std::dynamic_pointer_cast<c_NmAlreadyBoundEx>(raised->exception), nullptr);
        EXPECT_EQ(raised->source, "bind");
    }
}

}  // namespace
}  // namespace quorvel::test::naming_interop
