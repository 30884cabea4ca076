// The operation buttons against a scripted server: the request each sends
// (target, operation, body bytes), where its result goes, how failures are
// reported, and which contexts are asked for and when.
#include "tests/naming_console/console_wire_fixture.hpp"

#include "naming/console/built_in_test_reference.hpp"
#include "naming/locate/required_object.hpp"
#include "naming/types/nm_repository_ids.hpp"
#include "orb/base/orb_error.hpp"
#include "orb/base/orb_interfaces.hpp"

#include <gtest/gtest.h>

#include <QGuiApplication>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::naming::console;
using namespace quorvel::test;

namespace {

using Parts = std::vector<std::pair<std::string, std::string>>;

const Parts kThree = {{"a", "k"}, {"", "kind"}, {"c", ""}};
const char* const kThingId = "IDL:Some/Thing:1.0";
const char* const kNameFields[] = {"txtNC1id",   "txtNC1kind", "txtNC2id",
                                   "txtNC2kind", "txtNC3id",   "txtNC3kind"};

void writeParts(Cdr& c, const Parts& parts) {
    c.u32(static_cast<uint32_t>(parts.size()));
    for (const auto& [id, kind] : parts) c.str(id).str(kind);
}

void append(Bytes& bytes, const Bytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
}

Bytes bigEndian32(uint32_t value) {
    return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

// The built-in test object as it goes out: its type id and one IIOP 1.0
// profile for port 9999 and key "testkey", whose big-endian body is sent
// as it stands.
void writeBuiltInObject(Cdr& c) {
    const std::string host = kBuiltInTestHost;
    Bytes profile = {0, 1, 0, 0};
    append(profile, bigEndian32(static_cast<uint32_t>(host.size() + 1)));
    append(profile, bytesOf(host));
    profile.push_back(0);
    while (profile.size() % 2 != 0) profile.push_back(0);
    append(profile, {0x27, 0x0F});
    while (profile.size() % 4 != 0) profile.push_back(0);
    append(profile, bigEndian32(7));
    append(profile, bytesOf("testkey"));
    c.str("My special object").u32(1).u32(0).u32(static_cast<uint32_t>(profile.size()));
    append(c.bytes, profile);
}

Answer userAnswer(const std::string& id, ScriptedReply::BodyWriter members = {}) {
    return
        [id, members](const RecordedRequest&) { return ScriptedReply::userException(id, members); };
}

void notFoundMembers(OrbStream& out) {
    out.writeULong(0);  // missing_node
    writeName(out, {{"x", "y"}});
}

class OperationsWire : public AppliedConsoleWireTest {
protected:
    // Clicks button and gives the one request it sent.
    RecordedRequest clickForOne(const char* button) {
        const size_t before = server.requests().size();
        console.click(button);
        const std::vector<RecordedRequest> after = server.requests();
        EXPECT_EQ(after.size(), before + 1) << button;
        return after.empty() ? RecordedRequest{} : after.back();
    }

    // The message of the last click, shown under the busy cursor, which is
    // gone afterwards.
    void expectMessage(size_t messagesBefore, const std::string& message) {
        const RecordingDialogs& dialogs = console.dialogs();
        ASSERT_EQ(dialogs.messages.size(), messagesBefore + 1);
        EXPECT_EQ(dialogs.messages.back(), message);
        EXPECT_TRUE(dialogs.busyAtMessage.back());
    }
};

struct ContextRow {
    const char* button;
    const char* operation;
    bool sendsTestObject;
    Answer answer;
    const char* message;  // nullptr: none
};

// resolve, bind, rebind and unbind go to the root found by Apply with the
// name of the fields; bind and rebind also carry the test object.
TEST_F(OperationsWire, ContextOperationsOnTheRoot) {
    const ContextRow rows[] = {
        {"cmdResolve", "resolve", false, objectAnswer(iorAt("Thing", kThingId)),
         "Id= IDL:Some/Thing:1.0"},
        {"cmdResolve", "resolve", false, objectAnswer(Ior{}), "Object is nothing"},
        {"cmdBind", "bind", true, bodyAnswer({}), nullptr},
        {"cmdRebind", "rebind", true, bodyAnswer({}), nullptr},
        {"cmdUnbind", "unbind", false, bodyAnswer({}), nullptr},
    };
    const std::shared_ptr<cOrbObject> testObj = console.window().testObj();
    console.setName(kThree);
    for (const ContextRow& row : rows) {
        SCOPED_TRACE(row.button + std::string(" ") + (row.message ? row.message : ""));
        script("NameService", row.operation, row.answer);
        const size_t messages = console.dialogs().messages.size();
        const RecordedRequest sent = clickForOne(row.button);
        console.expectNoError();
        EXPECT_EQ(sent.key(), "NameService");
        EXPECT_EQ(sent.operation, row.operation);
        EXPECT_EQ(sent.body(), expectedBody(sent, [&](Cdr& c) {
                      writeParts(c, kThree);
                      if (row.sendsTestObject) writeBuiltInObject(c);
                  }));
        if (row.message) {
            expectMessage(messages, row.message);
        } else {
            EXPECT_EQ(console.dialogs().messages.size(), messages);
        }
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(console.window().testObj(), testObj);
        EXPECT_EQ(console.labelText("lblObjType"), "Id= My special object");
    }
}

struct FailureRow {
    const char* button;
    const char* operation;
    const char* exceptionId;
    ScriptedReply::BodyWriter members;
    const char* source;
};

// A naming user exception is reported under the button's label, with no
// message, and the fields keep their texts.
TEST_F(OperationsWire, UserExceptionsUnderTheButton) {
    using namespace NmRepositoryId;
    const FailureRow rows[] = {
        {"cmdBind", "bind", kAlreadyBound, {}, "cmdBind: bind"},
        {"cmdRebind", "rebind", kInvalidName, {}, "cmdRebind: rebind"},
        {"cmdResolve", "resolve", kNotFound, notFoundMembers, "cmdResolve: resolve"},
        {"cmdUnbind", "unbind", kNotFound, notFoundMembers, "cmdUnbind: unbind"},
        {"cmdToString", "to_string", kInvalidName, {}, "cmdToString: toString"},
        {"cmdResolveStr", "resolve_str", kNotFound, notFoundMembers, "cmdResolveStr: resolveStr"},
        {"cmdToUrl", "to_url", kInvalidAddress, {}, "cmdToUrl: toUrl"},
        {"cmdToName", "to_name", kInvalidName, {}, "cmdToName: toName"},
    };
    console.setName(kThree);
    console.setText("txtString", "a/b");
    std::vector<std::string> fieldsBefore;
    for (const char* name : kNameFields) fieldsBefore.push_back(console.text(name));
    for (const FailureRow& row : rows) {
        SCOPED_TRACE(row.button);
        script("NameService", row.operation, userAnswer(row.exceptionId, row.members));
        console.click(row.button);
        const RecordedError error = console.takeError();
        EXPECT_EQ(error.number, OrbErrorNumber::kUserException);
        EXPECT_TRUE(startsWith(error.source, row.source)) << error.source;
        EXPECT_EQ(requestsTo("NameService", row.operation).size(), 1u);
        EXPECT_TRUE(console.dialogs().messages.empty());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(console.text("txtString"), "a/b");
        EXPECT_EQ(console.text("txtURL"), "url");
        for (size_t i = 0; i < std::size(kNameFields); ++i) {
            EXPECT_EQ(console.text(kNameFields[i]), fieldsBefore[i]) << kNameFields[i];
        }
    }
}

struct StringRow {
    const char* button;
    const char* operation;
    std::string input;  // txtString
    std::function<void(Cdr&)> body;
    Answer answer;
    std::function<void(size_t messagesBefore)> check;
};

// The string operations go to the root as extended context, each with its
// body, and put their results in place. The extended root is asked for
// once and kept until the next Apply.
TEST_F(OperationsWire, StringOperationsOnTheExtendedRoot) {
    const std::string address = ":127.0.0.1:" + port();
    const StringRow rows[] = {
        {"cmdToString", "to_string", "",
         [](Cdr& c) {
             writeParts(c, {{"Hello", ""}});
         },
         bodyAnswer([](OrbStream& out) { out.writeString("Hello"); }),
         [&](size_t) { EXPECT_EQ(console.text("txtString"), "Hello"); }},
        {"cmdToUrl", "to_url", "a/b", [&](Cdr& c) { c.str(address).str("a/b"); },
         bodyAnswer([](OrbStream& out) { out.writeString("corbaname::h:1#a/b"); }),
         [&](size_t) { EXPECT_EQ(console.text("txtURL"), "corbaname::h:1#a/b"); }},
        {"cmdToName", "to_name", "x.y/z", [](Cdr& c) { c.str("x.y/z"); },
         bodyAnswer([](OrbStream& out) {
             writeName(out, {{"x", "y"}, {"z", ""}});
         }),
         [&](size_t) {
             const std::vector<std::string> shown = {"x", "y", "z", "", "", ""};
             for (size_t i = 0; i < std::size(kNameFields); ++i) {
                 EXPECT_EQ(console.text(kNameFields[i]), shown[i]) << kNameFields[i];
             }
         }},
        {"cmdResolveStr", "resolve_str", "a/b", [](Cdr& c) { c.str("a/b"); },
         objectAnswer(iorAt("Thing", kThingId)),
         [&](size_t before) { expectMessage(before, "Id= IDL:Some/Thing:1.0"); }},
        {"cmdResolveStr", "resolve_str", "", [](Cdr& c) { c.str(""); }, objectAnswer(Ior{}),
         [&](size_t before) { expectMessage(before, "Object is nothing"); }},
    };
    for (const StringRow& row : rows) {
        SCOPED_TRACE(row.button + (" \"" + row.input + "\""));
        if (row.operation != std::string("to_string")) console.setText("txtString", row.input);
        script("NameService", row.operation, row.answer);
        const size_t messages = console.dialogs().messages.size();
        const size_t before = server.requests().size();
        console.click(row.button);
        console.expectNoError();
        const std::vector<RecordedRequest> after = server.requests();
        ASSERT_FALSE(after.empty());
        const RecordedRequest& sent = after.back();
        EXPECT_EQ(sent.key(), "NameService");
        EXPECT_EQ(sent.operation, row.operation);
        EXPECT_EQ(sent.body(), expectedBody(sent, row.body));
        // Only the first string operation narrows the root first.
        EXPECT_EQ(after.size(), before + (&row == rows ? 2 : 1));
        row.check(messages);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(isACount(kContextExtId), 1u);

    applyHere();
    console.click("cmdToString");
    console.expectNoError();
    EXPECT_EQ(isACount(kContextExtId), 2u);
    EXPECT_EQ(isACount(kContextId), 2u);
}

struct AddressRow {
    const char* host;
    const char* port;  // "" for none; nullptr for the server's
    std::string address;
};

// to_url's address comes from the fields as they stand, always with the
// port, while the request still goes to the context of the last Apply.
TEST_F(OperationsWire, ToUrlAddressFromTheFieldsNow) {
    script("NameService", "to_url", bodyAnswer([](OrbStream& out) { out.writeString("u"); }));
    const AddressRow rows[] = {
        {"127.0.0.1", nullptr, ":127.0.0.1:" + port()},
        {"elsewhere", "2809", ":elsewhere:2809"},
        {" spaced ", "", ": spaced :"},
    };
    const std::string url = console.window().nameServiceUrl();
    console.setText("txtString", "n");
    for (const AddressRow& row : rows) {
        SCOPED_TRACE(row.address);
        const size_t before = server.requests().size();
        console.setText("txtNameServiceHost", row.host);
        console.setText("txtNameServicePort", row.port ? row.port : port());
        console.setText("txtNameServiceVersion", "1.0");
        console.click("cmdToUrl");
        console.expectNoError();
        ASSERT_FALSE(server.requests().empty());
        const RecordedRequest sent = server.requests().back();
        EXPECT_EQ(sent.key(), "NameService");
        EXPECT_EQ(sent.operation, "to_url");
        EXPECT_EQ(sent.body(), expectedBody(sent, [&](Cdr& c) { c.str(row.address).str("n"); }));
        EXPECT_EQ(console.window().nameServiceUrl(), url);
        EXPECT_EQ(server.requests().size(), before + (&row == rows ? 2 : 1));
    }
}

// to_name of a five-component name shows the first three, and resolve
// then sends exactly those.
TEST_F(OperationsWire, ToNameShowsThreeOfFive) {
    script("NameService", "to_name", bodyAnswer([](OrbStream& out) {
               writeName(out, {{"1", "a"}, {"2", ""}, {"", "c"}, {"4", "d"}, {"5", "e"}});
           }));
    script("NameService", "resolve", objectAnswer(Ior{}));
    console.setText("txtString", "1.a/2/.c/4.d/5.e");
    console.click("cmdToName");
    console.expectNoError();
    const std::vector<std::string> shown = {"1", "a", "2", "", "", "c"};
    for (size_t i = 0; i < std::size(kNameFields); ++i) {
        EXPECT_EQ(console.text(kNameFields[i]), shown[i]) << kNameFields[i];
    }
    const RecordedRequest sent = clickForOne("cmdResolve");
    EXPECT_EQ(sent.operation, "resolve");
    EXPECT_EQ(sent.body(), expectedBody(sent, [](Cdr& c) {
                  writeParts(c, {{"1", "a"}, {"2", ""}, {"", "c"}});
              }));
}

// After a failed Apply the root is sought again by each context operation,
// before its name is looked at, and the failure is its own.
TEST_F(OperationsWire, RootSoughtAgainAfterFailedApply) {
    script("NameService", "_is_a", systemAnswer(SystemExceptionKind::NO_PERMISSION));
    applyHere();
    ASSERT_EQ(console.takeError().number,
              systemExceptionNumber(SystemExceptionKind::NO_PERMISSION));
    const std::pair<const char*, const char*> rows[] = {{"cmdResolve", "resolve"},
                                                        {"cmdBind", "bind"},
                                                        {"cmdRebind", "rebind"},
                                                        {"cmdUnbind", "unbind"}};
    for (const auto& [button, operation] : rows) {
        SCOPED_TRACE(button);
        const RecordedRequest sent = clickForOne(button);
        EXPECT_EQ(sent.key(), "NameService");
        EXPECT_EQ(sent.operation, "_is_a");
        const RecordedError error = console.takeError();
        EXPECT_EQ(error.number, systemExceptionNumber(SystemExceptionKind::NO_PERMISSION));
        EXPECT_TRUE(startsWith(error.source, std::string(button) + ": getNmRootContext"))
            << error.source;
        EXPECT_TRUE(requestsTo("NameService", operation).empty());
    }
}

using DestroyWire = ConsoleWireTest;

// destroy() works on the test object as naming context: none before any
// Apply, the built-in object after it (no context: nothing is destroyed),
// and the context that to_object(url) picked.
TEST_F(DestroyWire, OnTheTestObject) {
    console.click("cmdDestroy");
    RecordedError error = console.takeError();
    EXPECT_EQ(error.number, kMissingObjectError);
    EXPECT_EQ(error.description, "Missing an object");
    EXPECT_TRUE(startsWith(error.source, "cmdDestroy: getTestContext")) << error.source;

    applyHere();
    console.expectNoError();
    const size_t afterApply = server.requests().size();
    console.click("cmdDestroy");
    error = console.takeError();
    EXPECT_TRUE(startsWith(error.source, "cmdDestroy: getTestContext")) << error.source;
    EXPECT_EQ(server.requests().size(), afterApply);

    console.setText("txtURL", server.corbaloc("Ctx"));
    console.click("cmdStrToObj");
    const std::shared_ptr<cOrbObject> picked = console.window().testObj();
    console.click("cmdDestroy");
    console.expectNoError();
    std::vector<RecordedRequest> atCtx = requestsTo("Ctx");
    ASSERT_EQ(atCtx.size(), 2u);
    EXPECT_EQ(atCtx[0].operation, "_is_a");
    EXPECT_EQ(atCtx[0].body(), expectedBody(atCtx[0], [](Cdr& c) { c.str(kContextId); }));
    EXPECT_EQ(atCtx[1].operation, "destroy");
    EXPECT_TRUE(atCtx[1].body().empty());
    EXPECT_EQ(console.window().testObj(), picked);

    script("Ctx", "destroy", userAnswer(NmRepositoryId::kNotEmpty));
    console.click("cmdDestroy");
    error = console.takeError();
    EXPECT_EQ(error.number, OrbErrorNumber::kUserException);
    EXPECT_TRUE(startsWith(error.source, "cmdDestroy: destroy")) << error.source;
}

}  // namespace
