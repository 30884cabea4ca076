// The contract of the four proxy classes and their narrowing functions:
// what a proxy holds, when "_is_a" goes out, and how a rejected reference
// is reported.
#include "tests/naming_proxies/proxy_wire_fixture.hpp"

#include "tests/support/expect_error.hpp"

#include "naming/bootstrap/m_sun_initial_references.hpp"
#include "naming/bootstrap/sun_initial_references.hpp"
#include "naming/proxies/m_nm_binding_iterator.hpp"
#include "naming/proxies/m_nm_context.hpp"
#include "naming/proxies/m_nm_context_ext.hpp"
#include "naming/proxies/nm_binding_iterator.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/proxies/nm_context_ext.hpp"
#include "orb/api/orb_generic_object.hpp"
#include "orb/base/orb_system_exception.hpp"

#include <functional>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::test;

namespace {

using Object = std::shared_ptr<cOrbObject>;

struct ProxyClass {
    const char* name;
    const char* repositoryId;
    bool checked;  // narrowing asks checkType for a check
    std::function<Object()> create;
    std::function<Object(const Object&)> narrow;
};

const std::vector<ProxyClass>& proxyClasses() {
    static const std::vector<ProxyClass> classes = {
        {"c_NmContext", kContextId, true, [] { return std::make_shared<c_NmContext>(); },
         [](const Object& o) -> Object { return m_NmContext::narrow(o); }},
        {"c_NmContextExt", kContextExtId, true, [] { return std::make_shared<c_NmContextExt>(); },
         [](const Object& o) -> Object { return m_NmContextExt::narrow(o); }},
        {"c_NmBindingIterator", kIteratorId, true,
         [] { return std::make_shared<c_NmBindingIterator>(); },
         [](const Object& o) -> Object { return m_NmBindingIterator::narrow(o); }},
        {"c_SunInitialReferences", kInitialReferencesId, false,
         [] { return std::make_shared<c_SunInitialReferences>(); },
         [](const Object& o) -> Object { return m_SunInitialReferences::uncheckedNarrow(o); }},
    };
    return classes;
}

using ProxyContract = ProxyWireTest;

// A new proxy holds nothing and still knows its type; an absent object or
// one without a reference narrows to no object.
TEST_F(ProxyContract, EmptyProxiesAndObjectsWithoutReference) {
    for (const ProxyClass& c : proxyClasses()) {
        SCOPED_TRACE(c.name);
        const Object empty = c.create();
        EXPECT_TRUE(empty->isObjRef());
        EXPECT_EQ(empty->getObjRef(), nullptr);
        EXPECT_EQ(empty->getId(), c.repositoryId);
        EXPECT_EQ(c.narrow(nullptr), nullptr);
        EXPECT_EQ(c.narrow(std::make_shared<OrbGenericObject>()), nullptr);
        EXPECT_EQ(c.narrow(empty), nullptr);
    }
    EXPECT_TRUE(server.requests().empty());
}

// A corbaloc object has no type id: the checked narrowings send "_is_a"
// with their id, the bootstrap narrowing sends nothing. The result is a
// new proxy sharing the reference object, also when narrowed again.
TEST_F(ProxyContract, NarrowOfACorbalocObject) {
    for (const ProxyClass& c : proxyClasses()) {
        SCOPED_TRACE(c.name);
        const size_t before = server.requests().size();
        const Object generic = corbalocObject("NameService");
        const Object proxy = c.narrow(generic);
        ASSERT_NE(proxy, nullptr);
        EXPECT_NE(proxy, generic);
        EXPECT_EQ(proxy->getObjRef(), generic->getObjRef());
        EXPECT_EQ(proxy->getId(), c.repositoryId);

        const Object again = c.narrow(proxy);
        ASSERT_NE(again, nullptr);
        EXPECT_NE(again, proxy);
        EXPECT_EQ(again->getObjRef(), generic->getObjRef());

        const std::vector<RecordedRequest> requests = server.requests();
        ASSERT_EQ(requests.size() - before, c.checked ? 2u : 0u);
        for (size_t i = before; i < requests.size(); ++i) {
            EXPECT_EQ(requests[i].operation, "_is_a");
            EXPECT_EQ(requests[i].key(), "NameService");
            EXPECT_EQ(requests[i].body(), Cdr().str(c.repositoryId).bytes);
        }
    }
}

// An IOR of the wanted type needs no question; the bootstrap narrowing
// takes an IOR of any type without one.
TEST_F(ProxyContract, NarrowOfAnIorSendsNothingWhenNoCheckIsNeeded) {
    for (const ProxyClass& c : proxyClasses()) {
        SCOPED_TRACE(c.name);
        const Object generic = objectAt("Obj", c.checked ? c.repositoryId : "IDL:Other:1.0");
        const Object proxy = c.narrow(generic);
        ASSERT_NE(proxy, nullptr);
        EXPECT_EQ(proxy->getObjRef(), generic->getObjRef());
    }
    isA = false;
    EXPECT_NE(m_SunInitialReferences::uncheckedNarrow(corbalocObject("INIT")), nullptr);
    EXPECT_TRUE(server.requests().empty());
}

// A reference that checkType rejects, or whose check fails, reaches the
// caller through "setObjRef" and then "narrow", with checkType's number.
TEST_F(ProxyContract, RejectedReferenceFailsTheNarrowing) {
    for (const ProxyClass& c : proxyClasses()) {
        if (!c.checked) continue;
        SCOPED_TRACE(c.name);
        isA = false;
        const Object other = objectAt("Obj", "IDL:Other:1.0");
        const auto rejected = errorOf([&] { (void)c.narrow(other); });
        ASSERT_TRUE(rejected.has_value());
        EXPECT_EQ(rejected->kind(), SystemExceptionKind::BAD_PARAM);
        EXPECT_EQ(rejected->source(), "narrow: setObjRef: checkType");

        server.enqueue(ScriptedReply::systemException(
            systemExceptionRepositoryId(SystemExceptionKind::OBJECT_NOT_EXIST), 0, 1));
        const auto unreachable = errorOf([&] { (void)c.narrow(other); });
        ASSERT_TRUE(unreachable.has_value());
        EXPECT_EQ(unreachable->number(),
                  systemExceptionNumber(SystemExceptionKind::OBJECT_NOT_EXIST));
        EXPECT_EQ(unreachable->source(), "narrow: setObjRef: checkType: invoke");
    }
}

// setObjRef replaces the reference after the check, keeps the old one when
// the check rejects the new one, and clears it for no object.
TEST_F(ProxyContract, SetObjRefKeepsTheOldReferenceOnRejection) {
    isA = false;
    for (const ProxyClass& c : proxyClasses()) {
        SCOPED_TRACE(c.name);
        const Object proxy = c.create();
        const auto held = corbalocObject("A")->getObjRef();
        EXPECT_FALSE(proxy->setObjRef(held, false));
        EXPECT_EQ(proxy->getObjRef(), held);

        const auto other = objectAt("B", "IDL:Other:1.0")->getObjRef();
        const auto error = errorOf([&] { proxy->setObjRef(other, true); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->source(), "setObjRef: checkType");
        EXPECT_EQ(proxy->getObjRef(), held);

        EXPECT_TRUE(proxy->setObjRef(nullptr, true));
        EXPECT_EQ(proxy->getObjRef(), nullptr);
        EXPECT_EQ(proxy->getId(), c.repositoryId);
    }
    EXPECT_EQ(server.requests().size(), proxyClasses().size()) << "one _is_a per rejection";
}

}  // namespace
