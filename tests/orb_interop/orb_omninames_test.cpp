// The ORB against a real omniNames started on a loopback port.
#include "tests/support/expect_error.hpp"
#include "tests/support/omninames_server.hpp"

#include "orb/api/orb_core.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_error.hpp"
#include "orb/base/orb_globals.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/base/orb_system_exception.hpp"
#include "orb/invocation/orb_request.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace quorvel::orb;
using namespace quorvel::test;

namespace {

const char* const kNamingContext = "IDL:omg.org/CosNaming/NamingContext:1.0";

class OrbAgainstOmniNames : public OmniNamesTest {
protected:
    std::shared_ptr<OrbCore> core_ =
        OrbGlobals::instance().initOrb("", "", "0", 258, "", "", "", 10000);

    std::shared_ptr<OrbObjectRef> root(const std::string& version,
                                       const std::string& key = "NameService") {
        return core_->stringToObject(omniNames().corbaloc(key, version))->getObjRef();
    }

    // bind_new_context(name) on the root; gives the new context's IOR.
    std::shared_ptr<cOrbObject> bindNewContext(const std::string& id) {
        auto request = root("1.2")->createRequest("bind_new_context", 0);
        OrbStream& args = request->argStream();
        args.writeULong(1);
        args.writeString(id);
        args.writeString("");
        EXPECT_FALSE(request->invoke(true));
        return request->replyStream().readObject();
    }
};

TEST_F(OrbAgainstOmniNames, RootContextPassesCheckTypeThroughIsAInEveryVersion) {
    for (const std::string version : {"1.0", "1.1", "1.2"}) {
        SCOPED_TRACE(version);
        auto ref = root(version);
        EXPECT_EQ(ref->typeId(), "") << "a corbaloc reference carries no type id";
        EXPECT_NO_THROW(ref->checkType(kNamingContext, true, 0));
        const auto error =
            errorOf([&] { ref->checkType("IDL:omg.org/CosNaming/BindingIterator:1.0", true, 0); });
        ASSERT_TRUE(error) << "a naming context passed as binding iterator";
        EXPECT_EQ(error->kind(), SystemExceptionKind::BAD_PARAM);
    }
}

TEST_F(OrbAgainstOmniNames, UnknownObjectKeyRaisesTheRetryError) {
    OrbGlobals& globals = OrbGlobals::instance();
    for (const std::string version : {"1.0", "1.2"}) {
        SCOPED_TRACE(version);
        bool recognised = false;
        int32_t number = 0;
        try {
            root(version, "NoSuchKey")->checkType(kNamingContext, true, 0);
        } catch (...) {
            globals.saveError();
            number = globals.pendingErrorNumber();
            recognised = globals.isSavedSystemError() &&
                         number == static_cast<int32_t>(globals.retryErrorCode() | 0x80040000);
            globals.dropSavedError();
        }
        EXPECT_TRUE(recognised) << std::hex << number;
    }
}

// A sub-context's IOR has a binary object key; its corbaloc form must name
// the same object.
TEST_F(OrbAgainstOmniNames, CorbalocOfABinaryKeyReachesTheSameObject) {
    auto context = bindNewContext("binary-key");
    ASSERT_NE(context, nullptr);
    auto ref = context->getObjRef();
    EXPECT_EQ(context->getId(), "IDL:omg.org/CosNaming/NamingContextExt:1.0");
    const std::string url = "corbaloc:" + ref->corbalocAddress() + "/" + ref->corbalocKey();
    EXPECT_NE(ref->corbalocKey().find('%'), std::string::npos) << url;

    auto again = core_->stringToObject(url)->getObjRef();
    auto request = again->createRequest("to_string", 0);
    OrbStream& args = request->argStream();
    args.writeULong(1);
    args.writeString("x");
    args.writeString("y");
    ASSERT_FALSE(request->invoke(true));
    EXPECT_EQ(request->replyStream().readString(), "x.y");
    EXPECT_NO_THROW(again->checkType(kNamingContext, true, 0));
}

// Latin-1 names round-trip, whether the reference negotiates UTF-8 (the
// IOR offers it) or not (corbaloc).
TEST_F(OrbAgainstOmniNames, LatinOneNamesRoundTrip) {
    auto viaIor = bindNewContext("Grüße");
    ASSERT_NE(viaIor, nullptr);
    for (const auto& ref : {viaIor->getObjRef(), root("1.1"), root("1.0")}) {
        auto request = ref->createRequest("to_name", 0);
        request->argStream().writeString("Grüße.Ärger/ñ");
        ASSERT_FALSE(request->invoke(true));
        OrbStream& reply = request->replyStream();
        ASSERT_EQ(reply.readULong(), 2);
        EXPECT_EQ(reply.readString(), "Grüße");
        EXPECT_EQ(reply.readString(), "Ärger");
        EXPECT_EQ(reply.readString(), "ñ");
        EXPECT_EQ(reply.readString(), "");
    }
    // The context was bound under its Latin-1 name.
    auto request = root("1.0")->createRequest("resolve_str", 0);
    request->argStream().writeString("Grüße");
    ASSERT_FALSE(request->invoke(true));
    EXPECT_NE(request->replyStream().readObject(), nullptr);
}

TEST_F(OrbAgainstOmniNames, UserExceptionReplyStandsAtItsId) {
    auto request = root("1.2")->createRequest("resolve", 0);
    OrbStream& args = request->argStream();
    args.writeULong(1);
    args.writeString("not-bound");
    args.writeString("");
    ASSERT_TRUE(request->invoke(true));
    OrbStream& reply = request->replyStream();
    EXPECT_EQ(reply.readString(), "IDL:omg.org/CosNaming/NamingContext/NotFound:1.0");
    EXPECT_EQ(reply.readULong(), 0) << "why: missing node";
    EXPECT_EQ(reply.readULong(), 1) << "rest_of_name has the one component";
}

TEST_F(OrbAgainstOmniNames, CorbanameResolvesOnConversion) {
    bindNewContext("named");
    const std::string address = "corbaname::127.0.0.1:" + std::to_string(omniNames().port());
    auto object = core_->stringToObject(address + "#named");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getId(), "IDL:omg.org/CosNaming/NamingContextExt:1.0");
    EXPECT_NO_THROW(object->getObjRef()->checkType(kNamingContext, true, 0));
    const auto unbound = errorOf<OrbError>([&] { core_->stringToObject(address + "#not-bound"); },
                                           [](const OrbError& e) { return std::string(e.what()); });
    ASSERT_TRUE(unbound) << "an unbound name must fail at conversion";
    EXPECT_NE(unbound->find("IDL:omg.org/CosNaming/NamingContext/NotFound:1.0"), std::string::npos)
        << *unbound;
}

}  // namespace

namespace {

// A context with many bindings: omniNames sends its list in fragments
// (GIOP 1.1 and 1.2) or as one large message (GIOP 1.0).
class OrbLargeReplies : public OmniNamesTest {};

TEST_F(OrbLargeReplies, TenThousandBindingsDecodeInEveryVersion) {
    constexpr int kBindings = 10000;
    auto core = OrbGlobals::instance().initOrb("", "", "0", 258, "", "", "", 20000);
    auto root = core->stringToObject(omniNames().corbaloc("NameService", "1.2"))->getObjRef();
    auto context = [&] {
        auto request = root->createRequest("bind_new_context", 0);
        OrbStream& args = request->argStream();
        args.writeULong(1);
        args.writeString("large");
        args.writeString("");
        EXPECT_FALSE(request->invoke(true));
        return request->replyStream().readObject()->getObjRef();
    }();
    for (int i = 0; i < kBindings; ++i) {
        auto request = context->createRequest("bind", 0);
        OrbStream& args = request->argStream();
        args.writeULong(1);
        args.writeString("entry-" + std::to_string(i));
        args.writeString("kind");
        args.writeObject(core->stringToObject(omniNames().rootIor()));
        ASSERT_FALSE(request->invoke(true)) << i;
    }
    const std::string contextUrl =
        "corbaloc:" + context->corbalocAddress() + "/" + context->corbalocKey();
    for (const std::string version : {"1.0", "1.1", "1.2"}) {
        SCOPED_TRACE(version);
        const std::string url =
            "corbaloc::" + version + "@" + contextUrl.substr(contextUrl.find('@') + 1);
        auto request = core->stringToObject(url)->getObjRef()->createRequest("list", 0);
        request->argStream().writeULong(kBindings);
        ASSERT_FALSE(request->invoke(false));
        OrbStream& reply = request->replyStream();
        ASSERT_EQ(reply.readULong(), kBindings);
        std::vector<bool> seen(kBindings, false);
        for (int i = 0; i < kBindings; ++i) {
            ASSERT_EQ(reply.readULong(), 1);
            const std::string id = reply.readString();
            ASSERT_EQ(id.rfind("entry-", 0), 0u) << id;
            seen[std::stoi(id.substr(6))] = true;
            ASSERT_EQ(reply.readString(), "kind");
            ASSERT_EQ(reply.readULong(), 0) << "bound to an object";
        }
        EXPECT_EQ(reply.readObject(), nullptr) << "no iterator when everything fit";
        EXPECT_EQ(std::count(seen.begin(), seen.end(), true), kBindings);
    }
}

}  // namespace

namespace {

class OrbCodeSetsAgainstOmniNames : public OmniNamesTest {};

// A corbaloc start carries ISO-8859-1; the context IOR that omniNames hands
// out names ISO-8859-1 as its native code set (UTF-8 only by conversion),
// so requests on it negotiate ISO-8859-1 too: "é" round trips, and "Ω",
// which ISO-8859-1 cannot carry, is refused before anything is sent.
TEST_F(OrbCodeSetsAgainstOmniNames, ContextReachedFromCorbalocSpeaksTheServersNativeCodeSet) {
    auto core = OrbGlobals::instance().initOrb("", "", "0", 258, "", "", "", 10000);
    auto root = core->stringToObject(omniNames().corbaloc("NameService", "1.2"))->getObjRef();
    const auto request = [](const std::shared_ptr<OrbObjectRef>& target, const char* operation,
                            const std::string& id) {
        auto made = target->createRequest(operation, 0);
        OrbStream& args = made->argStream();
        args.writeULong(1);
        args.writeString(id);
        args.writeString("");
        return made;
    };
    const auto call = [&](const std::shared_ptr<OrbObjectRef>& target, const char* operation,
                          const std::string& id) {
        auto made = request(target, operation, id);
        EXPECT_FALSE(made->invoke(true)) << operation << " " << id;
        return made->replyStream().readObject();
    };
    const std::string eAcute = "\xC3\xA9";
    const auto context = call(root, "bind_new_context", "codesets")->getObjRef();
    EXPECT_EQ(context->createRequest("resolve", 0)->argStream().charCodeSet(), CharCodeSet::Latin1);
    const auto made = call(context, "bind_new_context", eAcute);
    ASSERT_NE(made, nullptr);
    const auto found = call(context, "resolve", eAcute);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->getObjRef()->toString(), made->getObjRef()->toString());

    auto list = context->createRequest("list", 0);
    list->argStream().writeULong(10);
    ASSERT_FALSE(list->invoke(true));
    OrbStream& reply = list->replyStream();
    ASSERT_EQ(reply.readULong(), 1);
    ASSERT_EQ(reply.readULong(), 1);
    EXPECT_EQ(reply.readString(), eAcute) << "omniNames gave the name back as it was bound";

    const auto omega = errorOf([&] { request(context, "resolve", "\xCE\xA9"); });
    ASSERT_TRUE(omega);
    EXPECT_EQ(omega->kind(), SystemExceptionKind::DATA_CONVERSION);
    EXPECT_NE(omega->description().find("completed NO"), std::string::npos) << omega->description();
}

}  // namespace
