// Apply against a scripted server: the URLs it builds and the GIOP version
// its first request speaks, what a success shows, what a failure leaves,
// and the way through the bootstrap object "INIT" when the server knows
// no key "NameService".
#include "tests/naming_console/console_wire_fixture.hpp"

#include "naming/locate/required_object.hpp"
#include "orb/base/orb_error.hpp"
#include "orb/base/orb_globals.hpp"
#include "orb/base/orb_interfaces.hpp"

#include <gtest/gtest.h>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::test;

namespace {

int32_t numberOf(SystemExceptionKind kind) { return systemExceptionNumber(kind); }

const char* const kApplySource = "Apply: getNmRootContext";

struct VersionCase {
    const char* version;
    uint8_t giopMinor;
};

class ApplyVersion : public ConsoleWireTest, public ::testing::WithParamInterface<VersionCase> {};

// The "/NameService" URL stands in the label while the root is sought, the
// first request speaks the version of the field, and a failure leaves the
// rest as it was; a success then shows the context found.
TEST_P(ApplyVersion, UrlsRequestAndOutcome) {
    const VersionCase& row = GetParam();
    script("NameService", "_is_a", systemAnswer(SystemExceptionKind::NO_PERMISSION));
    applyHere(row.version);

    const RecordedError failure = console.takeError();
    EXPECT_EQ(failure.number, numberOf(SystemExceptionKind::NO_PERMISSION));
    EXPECT_TRUE(startsWith(failure.source, kApplySource)) << failure.source;
    EXPECT_EQ(console.labelText("lblNameServiceLoc"), urlHere(row.version, "NameService"));
    EXPECT_EQ(console.window().nameServiceUrl(), urlHere(row.version, "NameService"));
    EXPECT_EQ(console.window().initUrl(), urlHere(row.version, "INIT"));
    EXPECT_FALSE(console.nameGroupEnabled());
    EXPECT_EQ(console.window().testObj(), nullptr);
    EXPECT_EQ(console.labelText("lblObjType"), "type");

    const std::vector<RecordedRequest> asked = server.requests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].key(), "NameService");
    EXPECT_EQ(asked[0].operation, "_is_a");
    EXPECT_EQ(asked[0].major, 1);
    EXPECT_EQ(asked[0].minor, row.giopMinor);
    EXPECT_EQ(asked[0].body(), expectedBody(asked[0], [](Cdr& c) { c.str(kContextId); }));

    script("NameService", "_is_a", isAnswer(true));
    applyHere(row.version);
    console.expectNoError();
    EXPECT_EQ(console.labelText("lblNameServiceLoc"), urlHere(row.version, "NameService"));
    EXPECT_EQ(console.window().nameServiceUrl(), urlHere(row.version, "NameService"));
    EXPECT_TRUE(console.nameGroupEnabled());
    EXPECT_EQ(console.labelText("lblObjType"), "Id= My special object");
    ASSERT_NE(console.window().testObj(), nullptr);
    EXPECT_EQ(console.window().testObj()->getId(), "My special object");
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].minor, row.giopMinor);
}

INSTANTIATE_TEST_SUITE_P(Versions, ApplyVersion,
                         ::testing::Values(VersionCase{"1.0", 0}, VersionCase{"1.2", 2}),
                         [](const ::testing::TestParamInfo<VersionCase>& info) {
                             return "Giop1_" + std::to_string(info.param.giopMinor);
                         });

using ApplyWire = ConsoleWireTest;

// Every Apply asks the server again; one that fails after a success
// leaves the group enabled and the test object that was current.
TEST_F(ApplyWire, LaterApplies) {
    applyHere();
    applyHere();
    console.expectNoError();
    EXPECT_EQ(requestsTo("NameService", "_is_a").size(), 2u);

    console.setText("txtURL", server.corbaloc("Picked"));
    console.click("cmdStrToObj");
    console.expectNoError();
    const std::shared_ptr<cOrbObject> picked = console.window().testObj();
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(console.labelText("lblObjType"), "Id= ");

    script("NameService", "_is_a", systemAnswer(SystemExceptionKind::TRANSIENT));
    applyHere("1.1");
    EXPECT_EQ(console.takeError().number, numberOf(SystemExceptionKind::TRANSIENT));
    EXPECT_EQ(requestsTo("NameService", "_is_a").size(), 3u);
    EXPECT_TRUE(console.nameGroupEnabled());
    EXPECT_EQ(console.window().testObj(), picked);
    EXPECT_EQ(console.labelText("lblObjType"), "Id= ");
    EXPECT_EQ(console.labelText("lblNameServiceLoc"), urlHere("1.1", "NameService"));
    EXPECT_TRUE(requestsTo("INIT").empty());
}

using FallbackWire = ConsoleWireTest;

// The server knows no "NameService": its bootstrap object gives the root,
// asked in the old dialect, and the label names the context found, which
// the string operations use from then on.
TEST_F(FallbackWire, InitGivesTheRoot) {
    script("NameService", "_is_a", systemAnswer(SystemExceptionKind::OBJECT_NOT_EXIST));
    script("INIT", "get", objectAnswer(iorAt("RootCtx", "")));
    applyHere();
    console.expectNoError();
    EXPECT_EQ(console.labelText("lblNameServiceLoc"), urlHere("1.2", "RootCtx"));
    EXPECT_EQ(console.window().nameServiceUrl(), urlHere("1.2", "RootCtx"));
    EXPECT_TRUE(console.nameGroupEnabled());
    EXPECT_EQ(console.labelText("lblObjType"), "Id= My special object");
    EXPECT_FALSE(OrbGlobals::instance().isSavedSystemError());

    const std::vector<RecordedRequest> asked = server.requests();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].key(), "NameService");
    const RecordedRequest& init = asked[1];
    EXPECT_EQ(init.key(), "INIT");
    EXPECT_EQ(init.operation, "get");
    EXPECT_EQ(init.major, 1);
    EXPECT_EQ(init.minor, 0);
    EXPECT_TRUE(init.serviceContexts.empty());
    EXPECT_EQ(init.body(), expectedBody(init, [](Cdr& c) { c.str("NameService"); }));
    EXPECT_EQ(asked[2].key(), "RootCtx");
    EXPECT_EQ(asked[2].operation, "_is_a");
    EXPECT_EQ(asked[2].body(), expectedBody(asked[2], [](Cdr& c) { c.str(kContextId); }));

    // The root found is cached for the context operations; the extended
    // root is reached through the new URL.
    script("RootCtx", "to_string", bodyAnswer([](OrbStream& out) { out.writeString("Hello"); }));
    console.click("cmdUnbind");
    console.click("cmdToString");
    console.expectNoError();
    const std::vector<RecordedRequest> after = server.requests();
    ASSERT_EQ(after.size(), 6u);
    EXPECT_EQ(after[3].key(), "RootCtx");
    EXPECT_EQ(after[3].operation, "unbind");
    EXPECT_EQ(after[4].key(), "RootCtx");
    EXPECT_EQ(after[4].body(), expectedBody(after[4], [](Cdr& c) { c.str(kContextExtId); }));
    EXPECT_EQ(after[5].key(), "RootCtx");
    EXPECT_EQ(after[5].operation, "to_string");
}

// A root that "INIT" hands out typed as a naming context answers one
// "_is_a" before Apply succeeds, and no more.
TEST_F(FallbackWire, TypedRootAnswersOneCall) {
    script("NameService", "_is_a", systemAnswer(SystemExceptionKind::OBJECT_NOT_EXIST));
    script("INIT", "get", objectAnswer(iorAt("RootCtx", kContextExtId)));
    applyHere();
    console.expectNoError();
    EXPECT_TRUE(console.nameGroupEnabled());
    const std::vector<RecordedRequest> asked = requestsTo("RootCtx");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].operation, "_is_a");
    EXPECT_EQ(asked[0].body(), expectedBody(asked[0], [](Cdr& c) { c.str(kContextId); }));
}

struct DirectCase {
    const char* label;
    Answer answer;
    int32_t number;
};

// Any other failure of the direct way is reported as it is, and nothing
// goes to "INIT".
TEST_F(FallbackWire, OtherDirectFailuresSkipInit) {
    const DirectCase cases[] = {
        {"TRANSIENT", systemAnswer(SystemExceptionKind::TRANSIENT),
         numberOf(SystemExceptionKind::TRANSIENT)},
        {"NO_PERMISSION", systemAnswer(SystemExceptionKind::NO_PERMISSION),
         numberOf(SystemExceptionKind::NO_PERMISSION)},
        {"user exception",
         [](const RecordedRequest&) {
             return ScriptedReply::userException("IDL:Some/Failure:1.0");
         },
         numberOf(SystemExceptionKind::UNKNOWN)},
        {"not a context", isAnswer(false), numberOf(SystemExceptionKind::BAD_PARAM)},
    };
    script("INIT", "get", objectAnswer(iorAt("RootCtx", "")));
    for (const DirectCase& row : cases) {
        SCOPED_TRACE(row.label);
        script("NameService", "_is_a", row.answer);
        applyHere();
        const RecordedError error = console.takeError();
        EXPECT_EQ(error.number, row.number);
        EXPECT_TRUE(startsWith(error.source, kApplySource)) << error.source;
        EXPECT_FALSE(OrbGlobals::instance().isSavedSystemError());
        EXPECT_FALSE(console.nameGroupEnabled());
    }
    EXPECT_EQ(requestsTo("NameService").size(), std::size(cases));
    EXPECT_TRUE(requestsTo("INIT").empty());
    EXPECT_TRUE(requestsTo("RootCtx").empty());
}

struct FallbackFailure {
    const char* label;
    std::string lastKey;  // the last key that the fallback reaches
    Answer getAnswer;
    Answer rootIsA;
    int32_t number;
    const char* sourcePrefix;
};

// When the fallback fails at any step, the direct attempt's error is the
// one reported, nothing stays saved, and a later Apply works. A nil root
// raises nothing on the way, so Apply itself finds no object.
TEST_F(FallbackWire, FailedFallbackReportsTheDirectError) {
    const int32_t notExist = numberOf(SystemExceptionKind::OBJECT_NOT_EXIST);
    // The direct answer's minor code tells its report from the fallback's.
    const Answer direct = systemAnswer(SystemExceptionKind::OBJECT_NOT_EXIST, kOmgVmcid | 2);
    const Answer root = objectAnswer(iorAt("RootCtx", ""));
    // A typed reference passes the narrowing without a call; its server is
    // gone, which only a call shows.
    const Ior gone = [] {
        ScriptedGiopServer closed;
        return iorAtServer(closed, "RootCtx", kContextExtId);
    }();
    const FallbackFailure cases[] = {
        {"root where nothing listens", "INIT", objectAnswer(gone), isAnswer(true), notExist,
         kApplySource},
        {"get raises", "INIT", systemAnswer(SystemExceptionKind::TRANSIENT), isAnswer(true),
         notExist, kApplySource},
        {"get raises the same kind", "INIT", systemAnswer(SystemExceptionKind::OBJECT_NOT_EXIST),
         isAnswer(true), notExist, kApplySource},
        {"root is no context", "RootCtx", root, isAnswer(false), notExist, kApplySource},
        {"root narrowing raises", "RootCtx", root, systemAnswer(SystemExceptionKind::NO_PERMISSION),
         notExist, kApplySource},
        {"nil root", "INIT", bodyAnswer([](OrbStream& out) { writeIor(out, Ior{}); }),
         isAnswer(true), kMissingObjectError, "Apply"},
    };
    for (const FallbackFailure& row : cases) {
        SCOPED_TRACE(row.label);
        const size_t before = server.requests().size();
        script("NameService", "_is_a", direct);
        script("INIT", "get", row.getAnswer);
        script("RootCtx", "_is_a", row.rootIsA);
        applyHere();
        const RecordedError error = console.takeError();
        EXPECT_EQ(error.number, row.number);
        EXPECT_TRUE(startsWith(error.source, row.sourcePrefix)) << error.source;
        EXPECT_EQ(error.source.find("getFunc"), std::string::npos) << error.source;
        if (row.number == notExist) {
            EXPECT_NE(error.description.find("(0x4F4D0002)"), std::string::npos)
                << error.description;
        }
        EXPECT_FALSE(OrbGlobals::instance().isSavedSystemError());
        EXPECT_FALSE(console.nameGroupEnabled());
        const std::vector<RecordedRequest> asked = server.requests();
        ASSERT_GT(asked.size(), before + 1);
        EXPECT_EQ(asked[before + 1].key(), "INIT");
        EXPECT_EQ(asked.back().key(), row.lastKey);
    }

    script("NameService", "_is_a", isAnswer(true));
    applyHere();
    console.expectNoError();
    EXPECT_EQ(console.labelText("lblNameServiceLoc"), urlHere("1.2", "NameService"));
    EXPECT_TRUE(console.nameGroupEnabled());
    EXPECT_FALSE(OrbGlobals::instance().isSavedSystemError());
}

}  // namespace
