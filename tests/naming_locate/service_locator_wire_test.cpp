// The shared locating layer on the wire: the fallback through "INIT" goes
// on when the bootstrap dialect cannot be set on its reference, and the
// direct URL alone (no bootstrap URL) has no fallback.
#include "tests/naming_proxies/proxy_wire_fixture.hpp"

#include "naming/locate/nm_service_locator.hpp"
#include "naming/proxies/nm_context.hpp"
#include "orb/api/orb_core.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/base/orb_system_exception.hpp"
#include "tests/support/expect_error.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::test;

namespace {

// Holds a real reference, but its first getObjRef fails: the one that
// sets the bootstrap dialect.
class FailingOnceObject final : public cOrbObject {
public:
    explicit FailingOnceObject(std::shared_ptr<cOrbObject> real) : real_(std::move(real)) {}
    bool isObjRef() const override { return true; }
    bool setObjRef(std::shared_ptr<OrbObjectRef> objRef, bool check) override {
        return real_->setObjRef(std::move(objRef), check);
    }
    std::shared_ptr<OrbObjectRef> getObjRef() const override {
        if (!failed_) {
            failed_ = true;
            throw std::runtime_error("no reference this time");
        }
        return real_->getObjRef();
    }
    std::string getId() const override { return real_->getId(); }

private:
    std::shared_ptr<cOrbObject> real_;
    mutable bool failed_ = false;
};

class ServiceLocatorWire : public ProxyWireTest {
protected:
    void SetUp() override {
        ProxyWireTest::SetUp();
        server.setHandler([this](const RecordedRequest& request) {
            if (request.key() == "NameService") {
                return ScriptedReply::systemException(
                    systemExceptionRepositoryId(SystemExceptionKind::OBJECT_NOT_EXIST), 0, 1);
            }
            if (request.key() == "INIT") {
                const Ior root = iorAt("RootCtx", kContextId);
                return ScriptedReply::noException([root](OrbStream& out) { writeIor(out, root); });
            }
            if (request.operation == "_is_a") {
                return ScriptedReply::noException([](OrbStream& out) { out.writeBoolean(true); });
            }
            return ScriptedReply::noException();
        });
    }
    std::string url(const std::string& key) const { return server.corbaloc(key, "1.2"); }
};

TEST_F(ServiceLocatorWire, FallbackGoesOnWhenTheDialectCannotBeSet) {
    NmServiceLocator locator([this](const std::string& text) -> std::shared_ptr<cOrbObject> {
        std::shared_ptr<cOrbObject> object = core->stringToObject(text);
        if (text == url("INIT")) return std::make_shared<FailingOnceObject>(object);
        return object;
    });
    locator.aim(url("NameService"), url("INIT"));
    const std::shared_ptr<c_NmContext> root = locator.getNmRootContext();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getObjRef()->corbalocKey(), "RootCtx");

    const std::vector<RecordedRequest> asked = server.requests();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[1].key(), "INIT");
    EXPECT_EQ(asked[1].operation, "get");
    // Without the dialect the request speaks the URL's own version.
    EXPECT_EQ(asked[1].minor, 2);
    // The context found answers one call before it counts.
    EXPECT_EQ(asked[2].key(), "RootCtx");
    EXPECT_EQ(asked[2].operation, "_is_a");
}

// The URL of the context found asks the address first: a reference with no
// IIOP profile fails under "corbalocAddress".
TEST_F(ServiceLocatorWire, FoundContextNamesTheAddressFirst) {
    Ior noIiop;
    noIiop.typeId = kContextId;
    noIiop.profiles.push_back(TaggedProfile{0x54560001u, {0, 1, 2, 3}});
    NmServiceLocator locator(
        [this](const std::string& text) { return core->stringToObject(text); });
    const auto error =
        errorOf([&] { locator.nameFoundContext(core->stringToObject(iorToString(noIiop))); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->source(), "corbalocAddress");
    EXPECT_EQ(error->kind(), SystemExceptionKind::INV_OBJREF);
}

TEST_F(ServiceLocatorWire, NoBootstrapUrlMeansNoFallback) {
    NmServiceLocator locator(
        [this](const std::string& text) { return core->stringToObject(text); });
    locator.aim(url("NameService"), "");
    const auto error = errorOf([&] { locator.getNmRootContext(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), SystemExceptionKind::OBJECT_NOT_EXIST);
    EXPECT_EQ(error->source().rfind("getNmRootContext", 0), 0u) << error->source();
    EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace
