// The naming context operations of c_NmContext and c_NmContextExt on the
// wire: the request each one sends, what it reads of the reply, how user
// exceptions are dispatched, and the labels of every failure.
#include "tests/naming_proxies/proxy_wire_fixture.hpp"

#include "tests/support/expect_error.hpp"

#include "naming/proxies/nm_binding_iterator.hpp"
#include "naming/proxies/nm_cannot_proceed_ex.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/proxies/nm_context_ext.hpp"
#include "naming/types/nm_binding_seq.hpp"
#include "naming/types/nm_memberless_exceptions.hpp"
#include "naming/types/nm_not_found_ex.hpp"
#include "naming/types/nm_repository_ids.hpp"
#include "orb/api/orb_generic_object.hpp"
#include "orb/base/orb_system_exception.hpp"

#include <algorithm>
#include <functional>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::test;

namespace {

using Object = std::shared_ptr<cOrbObject>;

// One operation: its label and wire name, the request body it must send,
// a normal reply for it, and the call, which checks its own result.
struct WireRow {
    std::string label;
    std::string wire;
    Bytes body;
    ScriptedReply::BodyWriter reply;
    std::function<void()> call;
};

const char* const kNoPermission = "IDL:omg.org/CORBA/NO_PERMISSION:1.0";
const NameParts kTwo = {{"a", "k"}, {"bc", ""}};

// One octet that no result can be read from.
void garbage(OrbStream& out) { out.writeOctet(0xEE); }

class ContextWire : public ProxyWireTest {
protected:
    // The ten operations on proxy, a c_NmContext or a c_NmContextExt.
    template <class Proxy>
    std::vector<WireRow> contextRows(const std::shared_ptr<Proxy>& proxy) {
        const Object obj = objectAt("Obj", "IDL:Some/Thing:1.0");
        const auto nc = proxyAt<c_NmContext>("Ctx");
        const Ior thing = iorAt("Thing", "IDL:Some/Thing:1.0");
        const Ior context = iorAt("New", kContextId);
        const Bytes two = Cdr().name(kTwo).bytes;
        return {
            {"bind", "bind", Cdr{two}.object(obj->getObjRef()->toIor()).bytes, garbage,
             [=] { proxy->bind(makeName(kTwo), obj); }},
            {"rebind", "rebind", Cdr{two}.nilObject().bytes, garbage,
             [=] { proxy->rebind(makeName(kTwo), nullptr); }},
            {"bindContext", "bind_context", Cdr{two}.object(nc->getObjRef()->toIor()).bytes,
             garbage, [=] { proxy->bindContext(makeName(kTwo), nc); }},
            {"rebindContext", "rebind_context", Cdr{two}.nilObject().bytes, garbage,
             [=] { proxy->rebindContext(makeName(kTwo), nullptr); }},
            {"resolve", "resolve", two, [=](OrbStream& out) { writeIor(out, thing); },
             [=] {
                 const Object result = proxy->resolve(makeName(kTwo));
                 ASSERT_NE(std::dynamic_pointer_cast<OrbGenericObject>(result), nullptr);
                 EXPECT_EQ(result->getId(), "IDL:Some/Thing:1.0");
             }},
            {"unbind", "unbind", Cdr().u32(0).bytes, garbage, [=] { proxy->unbind(makeName({})); }},
            {"newContext",
             "new_context",
             {},
             [](OrbStream& out) { writeIor(out, Ior{}); },
             [=] { EXPECT_EQ(proxy->newContext(), nullptr); }},
            {"bindNewContext", "bind_new_context", two,
             [=](OrbStream& out) { writeIor(out, context); },
             [=] {
                 const std::shared_ptr<c_NmContext> made = proxy->bindNewContext(makeName(kTwo));
                 ASSERT_NE(made, nullptr);
                 EXPECT_EQ(made->getObjRef()->typeId(), kContextId);
             }},
            {"destroy", "destroy", {}, garbage, [=] { proxy->destroy(); }},
            {"list", "list", Cdr().u32(0xFFFFFFFFu).bytes,
             [](OrbStream& out) {
                 out.writeULong(0);
                 writeIor(out, Ior{});
             },
             [=] {
                 auto old = std::make_shared<c_NmBindingSeq>();
                 old->Length(3);
                 std::shared_ptr<c_NmBindingSeq> bl = old;
                 auto bi = std::make_shared<c_NmBindingIterator>();
                 proxy->list(-1, bl, bi);
                 ASSERT_NE(bl, nullptr);
                 EXPECT_NE(bl, old);
                 EXPECT_EQ(bl->Length(), 0);
                 EXPECT_EQ(old->Length(), 3);
                 EXPECT_EQ(bi, nullptr);
             }},
        };
    }

    // The ten and the four of the extended context.
    std::vector<WireRow> extRows(const std::shared_ptr<c_NmContextExt>& proxy) {
        std::vector<WireRow> rows = contextRows(proxy);
        const Ior thing = iorAt("Thing", "IDL:Some/Thing:1.0");
        rows.push_back({"toString", "to_string", Cdr().name(kTwo).bytes,
                        [](OrbStream& out) { out.writeString("a.k/bc"); },
                        [=] { EXPECT_EQ(proxy->toString(makeName(kTwo)), "a.k/bc"); }});
        rows.push_back({"toName", "to_name", Cdr().str("a.k/bc").bytes,
                        [](OrbStream& out) { writeName(out, kTwo); },
                        [=] {
                            const auto name = proxy->toName("a.k/bc");
                            ASSERT_NE(name, nullptr);
                            ASSERT_EQ(name->Length(), 2);
                            EXPECT_EQ(name->Boundary(), 0);
                            EXPECT_EQ(name->Item(0)->kind, "k");
                            EXPECT_EQ(name->Item(1)->id, "bc");
                        }});
        rows.push_back({"toUrl", "to_url", Cdr().str("iiop:1.2@host:2809").str("a/b").bytes,
                        [](OrbStream& out) { out.writeString("corbaname:iiop:host#a/b"); },
                        [=] {
                            EXPECT_EQ(proxy->toUrl("iiop:1.2@host:2809", "a/b"),
                                      "corbaname:iiop:host#a/b");
                        }});
        rows.push_back({"resolveStr", "resolve_str", Cdr().str("").bytes,
                        [=](OrbStream& out) { writeIor(out, thing); },
                        [=] {
                            const Object result = proxy->resolveStr("");
                            ASSERT_NE(std::dynamic_pointer_cast<OrbGenericObject>(result), nullptr);
                            EXPECT_EQ(result->getId(), "IDL:Some/Thing:1.0");
                        }});
        return rows;
    }

    // Both classes' rows, each on a proxy at "NameService".
    std::vector<std::pair<const char*, std::vector<WireRow>>> allRows() {
        return {{"c_NmContext", contextRows(proxyAt<c_NmContext>("NameService"))},
                {"c_NmContextExt", extRows(proxyAt<c_NmContextExt>("NameService"))}};
    }
};

// Every operation sends exactly its body and nothing else, and reads only
// what its reply holds: one garbage octet for those without results.
TEST_F(ContextWire, RequestBodiesAndResults) {
    for (const auto& [className, rows] : allRows()) {
        for (const WireRow& row : rows) {
            SCOPED_TRACE(std::string(className) + " " + row.label);
            const size_t before = server.requests().size();
            server.enqueue(ScriptedReply::noException(row.reply));
            row.call();
            const std::vector<RecordedRequest> requests = server.requests();
            ASSERT_EQ(requests.size(), before + 1);
            EXPECT_EQ(requests.back().operation, row.wire);
            EXPECT_EQ(requests.back().key(), "NameService");
            EXPECT_EQ(requests.back().body(), row.body);
        }
    }
}

enum class Outcome { Typed, Undeclared, NotExpected };

struct ExceptionCase {
    const char* label;
    std::string id;
    Outcome outcome;
    bool (*isClass)(const cOrbException&);  // for Typed
};

template <class T>
bool holds(const cOrbException& e) {
    return dynamic_cast<const T*>(&e) != nullptr;
}

// The members that a NotFound or CannotProceed reply carries.
void membersFor(const std::string& id, OrbStream& out) {
    if (id == NmRepositoryId::kNotFound) {
        out.writeULong(2);
        writeName(out, {{"x", "y"}});
    } else if (id == NmRepositoryId::kCannotProceed) {
        writeIor(out, Ior{});
        out.writeULong(0);
    }
}

// Typed exceptions for the ids an operation declares, UNKNOWN for others;
// operations that declare none leave the reply to the ORB.
TEST_F(ContextWire, UserExceptionDispatch) {
    using namespace NmRepositoryId;
    const std::string alteredCase = "IDL:omg.org/CosNaming/NamingContext/alreadyBound:1.0";
    const std::vector<ExceptionCase> cases = {
        {"bind", kAlreadyBound, Outcome::Typed, &holds<c_NmAlreadyBoundEx>},
        {"bind", kNotFound, Outcome::Typed, &holds<c_NmNotFoundEx>},
        {"bind", alteredCase, Outcome::Undeclared, nullptr},
        {"bindContext", kAlreadyBound, Outcome::Typed, &holds<c_NmAlreadyBoundEx>},
        {"rebind", kAlreadyBound, Outcome::Undeclared, nullptr},
        {"rebind", kInvalidName, Outcome::Typed, &holds<c_NmInvalidNameEx>},
        {"rebindContext", kAlreadyBound, Outcome::Undeclared, nullptr},
        {"resolve", kCannotProceed, Outcome::Typed, &holds<c_NmCannotProceedEx>},
        {"resolve", kAlreadyBound, Outcome::Undeclared, nullptr},
        {"unbind", kAlreadyBound, Outcome::Undeclared, nullptr},
        {"bindNewContext", kAlreadyBound, Outcome::Typed, &holds<c_NmAlreadyBoundEx>},
        {"bindNewContext", kNotEmpty, Outcome::Undeclared, nullptr},
        {"destroy", kNotEmpty, Outcome::Typed, &holds<c_NmNotEmptyEx>},
        {"destroy", kNotFound, Outcome::Undeclared, nullptr},
        {"newContext", kAlreadyBound, Outcome::NotExpected, nullptr},
        {"list", kNotFound, Outcome::NotExpected, nullptr},
        {"toString", kInvalidName, Outcome::Typed, &holds<c_NmInvalidNameEx>},
        {"toString", kNotFound, Outcome::Undeclared, nullptr},
        {"toName", kNotFound, Outcome::Undeclared, nullptr},
        {"toUrl", kInvalidAddress, Outcome::Typed, &holds<c_NmInvalidAddressEx>},
        {"toUrl", kInvalidName, Outcome::Typed, &holds<c_NmInvalidNameEx>},
        {"toUrl", kNotFound, Outcome::Undeclared, nullptr},
        {"resolveStr", kNotFound, Outcome::Typed, &holds<c_NmNotFoundEx>},
        {"resolveStr", kAlreadyBound, Outcome::Undeclared, nullptr},
    };
    const int32_t unknownMinor = OrbGlobals::instance().minorUnknownUserException();
    size_t ran = 0;
    for (const auto& [className, rows] : allRows()) {
        for (const ExceptionCase& c : cases) {
            const auto row = std::find_if(rows.begin(), rows.end(),
                                          [&](const WireRow& r) { return r.label == c.label; });
            if (row == rows.end()) continue;  // an operation of the extended context only
            SCOPED_TRACE(std::string(className) + " " + c.label + " " + c.id);
            ++ran;
            const std::string id = c.id;
            server.enqueue(
                ScriptedReply::userException(id, [id](OrbStream& out) { membersFor(id, out); }));
            if (c.outcome == Outcome::Typed) {
                const auto error = errorOf<OrbUserException>(row->call);
                ASSERT_TRUE(error.has_value());
                ASSERT_NE(error->exception(), nullptr);
                EXPECT_TRUE(c.isClass(*error->exception()));
                EXPECT_EQ(error->exception()->TypeId(), c.id);
                EXPECT_EQ(error->source(), c.label);
                continue;
            }
            const auto error = errorOf(row->call);
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->kind(), SystemExceptionKind::UNKNOWN);
            const std::string message = "Undefined CORBA User Exception: [" + c.id + "]";
            if (c.outcome == Outcome::Undeclared) {
                EXPECT_EQ(error->source(), c.label);
                EXPECT_EQ(error->minor(), static_cast<uint32_t>(unknownMinor));
                EXPECT_EQ(error->completed(), CompletionStatus::No);
                const std::string text = error->description();
                ASSERT_GE(text.size(), message.size() + 2);
                EXPECT_EQ(text.substr(text.size() - message.size() - 2), ", " + message);
            } else {
                EXPECT_EQ(error->source(), std::string(c.label) + ": invoke");
                EXPECT_EQ(error->description().find(message), std::string::npos);
            }
        }
    }
    EXPECT_EQ(ran, 2 * cases.size() - 8) << "the eight cases of the extended operations run once";
}

// NotFound reads its members from the reply; when they cannot be read the
// failure passes "NotFound.read" and no typed exception is raised.
TEST_F(ContextWire, NotFoundMembers) {
    const auto proxy = proxyAt<c_NmContext>("NameService");
    server.enqueue(ScriptedReply::userException(NmRepositoryId::kNotFound, [](OrbStream& out) {
        out.writeULong(1);
        writeName(out, {{"x", "y"}, {"z", ""}});
    }));
    const auto found = errorOf<OrbUserException>([&] { (void)proxy->resolve(makeName(kTwo)); });
    ASSERT_TRUE(found.has_value());
    const auto notFound = std::dynamic_pointer_cast<c_NmNotFoundEx>(found->exception());
    ASSERT_NE(notFound, nullptr);
    EXPECT_EQ(notFound->why, 1);
    ASSERT_NE(notFound->rest_of_name, nullptr);
    ASSERT_EQ(notFound->rest_of_name->Length(), 2);
    EXPECT_EQ(notFound->rest_of_name->Item(0)->kind, "y");
    EXPECT_EQ(notFound->rest_of_name->Item(1)->id, "z");

    server.enqueue(ScriptedReply::userException(NmRepositoryId::kNotFound));
    const auto broken = errorOf([&] { proxy->unbind(makeName(kTwo)); });
    ASSERT_TRUE(broken.has_value());
    EXPECT_EQ(broken->kind(), SystemExceptionKind::MARSHAL);
    EXPECT_EQ(broken->source().rfind("unbind: NotFound.read", 0), 0u) << broken->source();
}

// The new contexts are narrowed to c_NmContext with the check: an IOR of
// another type is asked "_is_a", and a false answer fails the operation; a
// NamingContextExt is known to be a NamingContext and is not asked.
TEST_F(ContextWire, NewContextsAreNarrowedToNamingContext) {
    const auto context = proxyAt<c_NmContext>("NameService");
    const auto ext = proxyAt<c_NmContextExt>("NameService");
    using Call = std::function<std::shared_ptr<c_NmContext>()>;
    const std::vector<std::pair<const char*, Call>> calls = {
        {"newContext", [&] { return context->newContext(); }},
        {"bindNewContext", [&] { return context->bindNewContext(makeName(kTwo)); }},
        {"newContext", [&] { return ext->newContext(); }},
        {"bindNewContext", [&] { return ext->bindNewContext(makeName(kTwo)); }},
    };
    const Ior other = iorAt("Other", "IDL:Acme/Context:1.0");
    const Ior known = iorAt("Known", kContextExtId);
    for (const auto& [label, call] : calls) {
        SCOPED_TRACE(label);
        const size_t before = server.requests().size();
        for (const bool answer : {true, false}) {
            isA = answer;
            server.enqueue(
                ScriptedReply::noException([other](OrbStream& out) { writeIor(out, other); }));
            if (answer) {
                const std::shared_ptr<c_NmContext> made = call();
                ASSERT_NE(made, nullptr);
                EXPECT_EQ(made->getId(), kContextId);
                EXPECT_EQ(made->getObjRef()->typeId(), "IDL:Acme/Context:1.0");
            } else {
                const auto error = errorOf([&] { (void)call(); });
                ASSERT_TRUE(error.has_value());
                EXPECT_EQ(error->kind(), SystemExceptionKind::BAD_PARAM);
                EXPECT_EQ(error->source(), std::string(label) + ": narrow: setObjRef: checkType");
            }
        }
        server.enqueue(
            ScriptedReply::noException([known](OrbStream& out) { writeIor(out, known); }));
        const std::shared_ptr<c_NmContext> made = call();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getObjRef()->typeId(), kContextExtId);
        const std::vector<RecordedRequest> requests = server.requests();
        ASSERT_EQ(requests.size(), before + 5) << "no _is_a for the NamingContextExt";
        for (const size_t i : {before + 1, before + 3}) {
            EXPECT_EQ(requests[i].operation, "_is_a");
            EXPECT_EQ(requests[i].key(), "Other");
            EXPECT_EQ(requests[i].body(), Cdr().str(kContextId).bytes);
        }
        EXPECT_NE(requests[before + 4].operation, "_is_a");
    }
}

// list reads the bindings first, then the iterator; a list that breaks
// off leaves bl at the new, partly read list and bi as passed.
TEST_F(ContextWire, ListReadsBindingsThenIterator) {
    const auto proxy = proxyAt<c_NmContextExt>("NameService");
    const Ior iterator = iorAt("Iter", kIteratorId);
    server.enqueue(ScriptedReply::noException([iterator](OrbStream& out) {
        out.writeULong(1);
        writeName(out, {{"x", "y"}});
        out.writeULong(1);
        writeIor(out, iterator);
    }));
    std::shared_ptr<c_NmBindingSeq> bl;
    std::shared_ptr<c_NmBindingIterator> bi;
    proxy->list(0, bl, bi);
    ASSERT_NE(bl, nullptr);
    ASSERT_EQ(bl->Length(), 1);
    EXPECT_EQ(bl->Item(0)->binding_type, 1);
    EXPECT_EQ(bl->Item(0)->binding_name->Item(0)->id, "x");
    ASSERT_NE(bi, nullptr);
    EXPECT_EQ(bi->getObjRef()->typeId(), kIteratorId);
    EXPECT_EQ(server.requests().back().body(), Cdr().u32(0).bytes);

    server.enqueue(ScriptedReply::noException([](OrbStream& out) {
        out.writeULong(2);
        writeName(out, {{"x", "y"}});
        out.writeULong(0);
    }));
    const auto passedBl = bl;
    const auto passedBi = bi;
    const auto error = errorOf([&] { proxy->list(5, bl, bi); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->source().rfind("list: NmBindingSeq.read", 0), 0u) << error->source();
    EXPECT_NE(bl, passedBl);
    EXPECT_EQ(bi, passedBi);
    EXPECT_EQ(passedBl->Length(), 1);
}

// Every failure carries the method's label, never the wire name: a system
// exception from the server, and a proxy without a reference, which sends
// nothing at all.
TEST_F(ContextWire, FailuresCarryTheMethodLabel) {
    for (const auto& [className, rows] : allRows()) {
        for (const WireRow& row : rows) {
            SCOPED_TRACE(std::string(className) + " " + row.label);
            server.enqueue(ScriptedReply::systemException(kNoPermission, 7, 1));
            const auto error = errorOf(row.call);
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->kind(), SystemExceptionKind::NO_PERMISSION);
            EXPECT_EQ(error->minor(), 7u);
            EXPECT_EQ(error->source(), row.label + ": invoke");
        }
    }
    const size_t sent = server.requests().size();
    std::vector<WireRow> unset = extRows(std::make_shared<c_NmContextExt>());
    for (WireRow& row : contextRows(std::make_shared<c_NmContext>())) unset.push_back(row);
    for (const WireRow& row : unset) {
        SCOPED_TRACE(row.label);
        const auto error = errorOf(row.call);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), SystemExceptionKind::INV_OBJREF);
        EXPECT_EQ(error->source(), row.label);
    }
    EXPECT_EQ(server.requests().size(), sent);
}

}  // namespace
