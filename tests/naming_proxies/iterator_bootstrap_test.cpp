// The binding iterator and the "INIT" bootstrap proxy on the wire: the
// requests they send, what they decode, and the labels of their failures.
#include "tests/naming_proxies/proxy_wire_fixture.hpp"

#include "tests/support/expect_error.hpp"

#include "naming/bootstrap/sun_initial_references.hpp"
#include "naming/proxies/m_nm_context.hpp"
#include "naming/proxies/nm_binding_iterator.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/types/nm_binding.hpp"
#include "naming/types/nm_binding_seq.hpp"
#include "naming/types/nm_repository_ids.hpp"
#include "naming/types/nm_string_seq.hpp"
#include "orb/api/orb_generic_object.hpp"
#include "orb/base/orb_system_exception.hpp"

#include <functional>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::test;

namespace {

using namespace std::chrono_literals;

using BindingIteratorWire = ProxyWireTest;
using InitialReferencesWire = ProxyWireTest;

// next_one sends nothing and decodes the binding also behind False.
TEST_F(BindingIteratorWire, NextOneDecodesTheBindingWhateverTheFlag) {
    const auto iterator = proxyAt<c_NmBindingIterator>("Iter");
    server.enqueue(ScriptedReply::noException([](OrbStream& out) {
        out.writeBoolean(false);
        writeName(out, {{"x", "y"}});
        out.writeULong(1);
    }));
    const auto passed = std::make_shared<c_NmBinding>();
    std::shared_ptr<c_NmBinding> b = passed;
    EXPECT_FALSE(iterator->nextOne(b));
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, passed);
    EXPECT_EQ(passed->binding_name, nullptr);
    ASSERT_NE(b->binding_name, nullptr);
    ASSERT_EQ(b->binding_name->Length(), 1);
    EXPECT_EQ(b->binding_name->Item(0)->kind, "y");
    EXPECT_EQ(b->binding_type, 1);
    const std::vector<RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].operation, "next_one");
    EXPECT_EQ(requests[0].key(), "Iter");
    EXPECT_TRUE(requests[0].body().empty());
}

// next_n sends how_many as an unsigned long and decodes the list behind
// the flag; destroy sends nothing and reads nothing of its reply.
TEST_F(BindingIteratorWire, NextNAndDestroy) {
    const auto iterator = proxyAt<c_NmBindingIterator>("Iter");
    const std::vector<std::pair<int32_t, uint32_t>> counts = {{0, 0u}, {7, 7u}, {-1, 0xFFFFFFFFu}};
    for (const auto& [howMany, onWire] : counts) {
        SCOPED_TRACE(howMany);
        server.enqueue(ScriptedReply::noException([](OrbStream& out) {
            out.writeBoolean(true);
            out.writeULong(0);
        }));
        std::shared_ptr<c_NmBindingSeq> bl;
        EXPECT_TRUE(iterator->nextN(howMany, bl));
        ASSERT_NE(bl, nullptr);
        EXPECT_EQ(bl->Length(), 0);
        const RecordedRequest request = server.requests().back();
        EXPECT_EQ(request.operation, "next_n");
        EXPECT_EQ(request.body(), Cdr().u32(onWire).bytes);
    }
    server.enqueue(ScriptedReply::noException([](OrbStream& out) { out.writeOctet(0xEE); }));
    iterator->destroy();
    const RecordedRequest request = server.requests().back();
    EXPECT_EQ(request.operation, "destroy");
    EXPECT_TRUE(request.body().empty());
}

// Failures carry "nextOne", "nextN" and "destroy"; a transport failure in
// nextN leaves bl as passed; a user-exception reply is left to the ORB,
// since the iterator declares none.
TEST_F(BindingIteratorWire, FailuresCarryTheMethodLabel) {
    const auto iterator = proxyAt<c_NmBindingIterator>("Iter");
    std::shared_ptr<c_NmBinding> b;
    std::shared_ptr<c_NmBindingSeq> bl;
    const std::vector<std::pair<std::string, std::function<void()>>> calls = {
        {"nextOne", [&] { (void)iterator->nextOne(b); }},
        {"nextN", [&] { (void)iterator->nextN(1, bl); }},
        {"destroy", [&] { iterator->destroy(); }},
    };
    for (const auto& [label, call] : calls) {
        SCOPED_TRACE(label);
        server.enqueue(ScriptedReply::systemException("IDL:omg.org/CORBA/NO_PERMISSION:1.0", 3, 1));
        const auto system = errorOf(call);
        ASSERT_TRUE(system.has_value());
        EXPECT_EQ(system->kind(), SystemExceptionKind::NO_PERMISSION);
        EXPECT_EQ(system->source(), label + ": invoke");

        server.enqueue(ScriptedReply::userException(NmRepositoryId::kNotFound));
        const auto user = errorOf(call);
        ASSERT_TRUE(user.has_value());
        EXPECT_EQ(user->kind(), SystemExceptionKind::UNKNOWN);
        EXPECT_EQ(user->source(), label + ": invoke");
    }

    server.enqueue(ScriptedReply::noException([](OrbStream& out) {
        out.writeBoolean(true);
        out.writeULong(1);
    }));
    const auto unread = errorOf([&] { (void)iterator->nextOne(b); });
    ASSERT_TRUE(unread.has_value());
    EXPECT_EQ(unread->source().rfind("nextOne: Binding.read", 0), 0u) << unread->source();

    const auto passed = std::make_shared<c_NmBindingSeq>();
    bl = passed;
    server.setHandler([](const RecordedRequest&) { return ScriptedReply::drop(); });
    const auto dropped = errorOf<OrbError>([&] { (void)iterator->nextN(2, bl); });
    ASSERT_TRUE(dropped.has_value());
    EXPECT_EQ(dropped->source().rfind("nextN: invoke", 0), 0u) << dropped->source();
    EXPECT_EQ(bl, passed);
}

// get sends the id as its one string, empty or not, and returns the object
// as read, which narrows to a naming context without a question when its
// type id says so.
TEST_F(InitialReferencesWire, GetSendsOneStringAndReturnsTheObjectUnnarrowed) {
    const auto init = proxyAt<c_SunInitialReferences>("INIT");
    const Ior root = iorAt("Root", kContextId);
    for (const std::string id : {"NameService", ""}) {
        SCOPED_TRACE(id);
        const size_t before = server.requests().size();
        server.enqueue(ScriptedReply::noException([root](OrbStream& out) { writeIor(out, root); }));
        const std::shared_ptr<cOrbObject> object = init->getFunc(id);
        ASSERT_NE(std::dynamic_pointer_cast<OrbGenericObject>(object), nullptr);
        const std::shared_ptr<c_NmContext> context = m_NmContext::narrow(object);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->getObjRef(), object->getObjRef());
        const std::vector<RecordedRequest> requests = server.requests();
        ASSERT_EQ(requests.size(), before + 1) << "no _is_a for a NamingContext IOR";
        EXPECT_EQ(requests.back().operation, "get");
        EXPECT_EQ(requests.back().key(), "INIT");
        EXPECT_EQ(requests.back().body(), Cdr().str(id).bytes);
    }
}

// list sends nothing and returns the names in order; none gives an empty
// sequence, not no object.
TEST_F(InitialReferencesWire, ListReturnsTheNamesInOrder) {
    const auto init = proxyAt<c_SunInitialReferences>("INIT");
    const std::vector<std::vector<std::string>> replies = {{"NameService", "RootPOA"}, {}};
    for (const std::vector<std::string>& names : replies) {
        SCOPED_TRACE(names.size());
        server.enqueue(ScriptedReply::noException([names](OrbStream& out) {
            out.writeULong(static_cast<int32_t>(names.size()));
            for (const std::string& name : names) out.writeString(name);
        }));
        const std::shared_ptr<c_StringSeq> list = init->list();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->Length(), static_cast<int32_t>(names.size()));
        for (size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(list->Item(static_cast<int32_t>(i)), names[i]);
        }
        const RecordedRequest request = server.requests().back();
        EXPECT_EQ(request.operation, "list");
        EXPECT_TRUE(request.body().empty());
    }
}

// Failures carry "getFunc" and "list", never "get": without a reference
// (nothing is sent), on a system exception, and on a short list.
TEST_F(InitialReferencesWire, FailuresCarryTheMethodLabel) {
    const auto empty = std::make_shared<c_SunInitialReferences>();
    const auto noRefGet = errorOf([&] { (void)empty->getFunc("NameService"); });
    ASSERT_TRUE(noRefGet.has_value());
    EXPECT_EQ(noRefGet->source(), "getFunc");
    const auto noRefList = errorOf([&] { (void)empty->list(); });
    ASSERT_TRUE(noRefList.has_value());
    EXPECT_EQ(noRefList->source(), "list");
    EXPECT_TRUE(server.requests().empty());

    const auto init = proxyAt<c_SunInitialReferences>("INIT");
    server.enqueue(ScriptedReply::systemException("IDL:omg.org/CORBA/OBJECT_NOT_EXIST:1.0", 0, 1));
    const auto missing = errorOf([&] { (void)init->getFunc("NameService"); });
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->kind(), SystemExceptionKind::OBJECT_NOT_EXIST);
    EXPECT_EQ(missing->source(), "getFunc: invoke");

    server.enqueue(ScriptedReply::noException([](OrbStream& out) {
        out.writeULong(2);
        out.writeString("NameService");
    }));
    const auto shortList = errorOf([&] { (void)init->list(); });
    ASSERT_TRUE(shortList.has_value());
    EXPECT_EQ(shortList->source().rfind("list: StringSeq.read", 0), 0u) << shortList->source();
}

}  // namespace
