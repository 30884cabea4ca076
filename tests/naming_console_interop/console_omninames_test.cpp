// The console window against a real omniNames: Apply finds the root context
// under "NameService" without asking "INIT", and every button's outcome
// shows in the window and in omniNames. Each test binds names of its own,
// so the tests, which share one omniNames, do not meet.
#include "tests/console_support/console_fixture.hpp"
#include "tests/support/expect_error.hpp"
#include "tests/support/omninames_server.hpp"

#include "naming/proxies/m_nm_context.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/types/nm_name_component.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "naming/types/nm_repository_ids.hpp"
#include "naming/types/nm_string_name.hpp"
#include "orb/api/orb_core.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_error.hpp"
#include "orb/base/orb_globals.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/base/orb_system_exception.hpp"
#include "orb/giop/orb_ior.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::naming::console;
using namespace quorvel::test;

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using Name = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kTestObjectLabel = "Id= My special object";

int32_t systemErrorNumber(SystemExceptionKind kind) {
    return OrbErrorNumber::kSystemExceptionBase | static_cast<int32_t>(kind);
}

// One request as the ORB's log records it: the endpoint it went to, the
// GIOP version and the operation.
struct LoggedRequest {
    std::string endpoint;
    std::string giop;
    std::string operation;
};

// Lines "<date> <time> <endpoint> GIOP <version> id <n> <operation> <status> ...".
std::vector<LoggedRequest> loggedRequests(const QString& programDir) {
    std::ifstream log((programDir + QStringLiteral("/Quorvel.log")).toStdString());
    std::vector<LoggedRequest> requests;
    std::string line;
    while (std::getline(log, line)) {
        std::istringstream words(line);
        std::string date, time, endpoint, giop, version, id, number, operation;
        if (words >> date >> time >> endpoint >> giop >> version >> id >> number >> operation &&
            giop == "GIOP" && id == "id") {
            requests.push_back({endpoint, version, operation});
        }
    }
    return requests;
}

class ConsoleOmniNames : public OmniNamesTest {
protected:
    void SetUp() override {
        OmniNamesTest::SetUp();
        if (HasFatalFailure()) return;
        console_.open();
    }

    std::string port() const { return std::to_string(omniNames().port()); }
    void applyOmniNames(const std::string& version = "1.2") {
        console_.apply("127.0.0.1", port(), version);
        console_.expectNoError();
    }

    // A name id of this test's own.
    static std::string unique(const std::string& tag) {
        static int counter = 0;
        return "console-" + std::to_string(++counter) + "-" + tag;
    }

    // Straight to omniNames, past the console.
    std::shared_ptr<c_NmContext> omniRoot() {
        return m_NmContext::narrow(proxyOrb_->stringToObject(omniNames().corbaloc()));
    }
    static std::shared_ptr<c_NmNameComponentSeq> nameOf(const Name& components) {
        NmNameText parts;
        for (const auto& [id, kind] : components) parts.emplace_back(id, kind);
        return quorvel::naming::nameOf(parts);
    }
    // The type id of what omniNames has under name; the repository id of
    // the user exception when it raises one.
    std::string omniResolve(const Name& name) {
        std::string result;
        const auto raised = errorOf<OrbUserException>(
            [&] {
                const auto object = omniRoot()->resolve(nameOf(name));
                result = object ? object->getId() : "no object";
            },
            [](const OrbUserException& error) { return error.exception()->TypeId(); });
        return raised ? *raised : result;
    }

    std::vector<std::string> takeMessages() {
        std::vector<std::string> messages;
        messages.swap(console_.dialogs().messages);
        return messages;
    }

    ConsoleWindow console_;
    std::shared_ptr<OrbCore> proxyOrb_ =
        OrbGlobals::instance().initOrb("", "", "0", 258, "", "", "", 10000);
};

// --- Apply -------------------------------------------------------------

class ConsoleApplyOmniNames : public ConsoleOmniNames,
                              public ::testing::WithParamInterface<const char*> {};

TEST_P(ConsoleApplyOmniNames, ReachesTheRootUnderNameServiceWithoutAskingInit) {
    const std::string version = GetParam();
    applyOmniNames(version);

    EXPECT_EQ(console_.labelText("lblNameServiceLoc"),
              omniNames().corbaloc("NameService", version));
    EXPECT_EQ(console_.labelText("lblObjType"), kTestObjectLabel);
    EXPECT_TRUE(console_.button("cmdBind")->isEnabled());

    const std::vector<LoggedRequest> requests = loggedRequests(console_.dir());
    ASSERT_FALSE(requests.empty()) << "Apply sent nothing to omniNames";
    for (const LoggedRequest& request : requests) {
        EXPECT_NE(request.operation, "get") << "a request to the bootstrap object";
        EXPECT_EQ(request.endpoint, "127.0.0.1:" + port()) << request.operation;
        EXPECT_EQ(request.giop, version) << request.operation;
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, ConsoleApplyOmniNames, ::testing::Values("1.0", "1.1", "1.2"),
                         [](const auto& info) {
                             std::string name = info.param;
                             name.erase(name.find('.'), 1);
                             return "Giop" + name;
                         });

// --- resolve, bind, rebind, unbind -------------------------------------

TEST_F(ConsoleOmniNames, BindRebindResolveUnbindThroughTheButtons) {
    applyOmniNames();
    const Name name = {{unique("flow"), "obj"}};
    console_.setName(name);
    const std::shared_ptr<cOrbObject> testObject = console_.window().testObj();

    console_.click("cmdBind");
    console_.expectNoError();
    EXPECT_EQ(omniResolve(name), "My special object");

    console_.click("cmdBind");
    const RecordedError taken = console_.takeError();
    EXPECT_EQ(taken.number, OrbErrorNumber::kUserException);
    EXPECT_EQ(taken.source, "cmdBind: bind");
    EXPECT_THAT(taken.description, HasSubstr(NmRepositoryId::kAlreadyBound));

    console_.click("cmdRebind");
    console_.expectNoError();
    EXPECT_EQ(omniResolve(name), "My special object");

    console_.click("cmdResolve");
    console_.expectNoError();
    EXPECT_EQ(takeMessages(), std::vector<std::string>{kTestObjectLabel});
    EXPECT_EQ(console_.labelText("lblObjType"), kTestObjectLabel);
    EXPECT_EQ(console_.window().testObj(), testObject);

    console_.click("cmdUnbind");
    console_.expectNoError();
    EXPECT_EQ(omniResolve(name), NmRepositoryId::kNotFound);

    console_.click("cmdResolve");
    const RecordedError notFound = console_.takeError();
    EXPECT_EQ(notFound.number, OrbErrorNumber::kUserException);
    EXPECT_EQ(notFound.source, "cmdResolve: resolve");
    EXPECT_THAT(notFound.description, HasSubstr(NmRepositoryId::kNotFound));
    EXPECT_TRUE(takeMessages().empty());
}

// Three components from the fields make a path through omniNames' contexts.
TEST_F(ConsoleOmniNames, BindOfAThreeComponentNameLandsInTheSubContexts) {
    const std::string outer = unique("outer");
    omniRoot()->bindNewContext(nameOf({{outer, ""}}))->bindNewContext(nameOf({{"inner", "dir"}}));
    applyOmniNames();
    const Name name = {{outer, ""}, {"inner", "dir"}, {"leaf", "obj"}};
    console_.setName(name);

    console_.click("cmdBind");
    console_.expectNoError();
    EXPECT_EQ(omniResolve(name), "My special object");
    EXPECT_EQ(omniResolve({{"leaf", "obj"}}), NmRepositoryId::kNotFound) << "bound at the root";
}

// --- string names ------------------------------------------------------

struct StringCase {
    Name name;
    const char* stringified;
};

TEST_F(ConsoleOmniNames, ToStringAndToNameConvertAsOmniNamesDoes) {
    applyOmniNames();
    const StringCase cases[] = {
        {{{"a", "b"}}, "a.b"},
        {{{"a", "b"}, {"c", ""}, {"", "d"}}, "a.b/c/.d"},
        {{{"x/y", "z.w"}}, "x\\/y.z\\.w"},
    };
    for (const StringCase& c : cases) {
        SCOPED_TRACE(c.stringified);
        console_.setName(c.name);
        console_.click("cmdToString");
        console_.expectNoError();
        EXPECT_EQ(console_.text("txtString"), c.stringified);

        console_.setName({{"stale", "stale"}, {"stale", "stale"}, {"stale", "stale"}});
        console_.click("cmdToName");
        console_.expectNoError();
        Name shown;
        for (const auto& [id, kind] :
             {std::pair{"txtNC1id", "txtNC1kind"}, std::pair{"txtNC2id", "txtNC2kind"},
              std::pair{"txtNC3id", "txtNC3kind"}}) {
            shown.emplace_back(console_.text(id), console_.text(kind));
        }
        Name expected = c.name;
        expected.resize(3);
        EXPECT_EQ(shown, expected);
    }
}

TEST_F(ConsoleOmniNames, ToNameShowsTheFirstThreeOfLongerNames) {
    applyOmniNames();
    console_.setText("txtString", "a/b.c/d/e");
    console_.click("cmdToName");
    console_.expectNoError();
    EXPECT_EQ(console_.text("txtNC1id"), "a");
    EXPECT_EQ(console_.text("txtNC1kind"), "");
    EXPECT_EQ(console_.text("txtNC2id"), "b");
    EXPECT_EQ(console_.text("txtNC2kind"), "c");
    EXPECT_EQ(console_.text("txtNC3id"), "d");
    EXPECT_EQ(console_.text("txtNC3kind"), "");
}

TEST_F(ConsoleOmniNames, ResolveStrShowsABoundNameAndReportsAnUnboundOne) {
    applyOmniNames();
    const std::string bound = unique("str");
    console_.setName({{bound, "obj"}});
    console_.click("cmdBind");
    console_.expectNoError();

    console_.setText("txtString", bound + ".obj");
    console_.click("cmdResolveStr");
    console_.expectNoError();
    EXPECT_EQ(takeMessages(), std::vector<std::string>{kTestObjectLabel});

    console_.setText("txtString", bound + ".other");
    console_.click("cmdResolveStr");
    const RecordedError taken = console_.takeError();
    EXPECT_EQ(taken.number, OrbErrorNumber::kUserException);
    EXPECT_EQ(taken.source, "cmdResolveStr: resolveStr");
    EXPECT_THAT(taken.description, HasSubstr(NmRepositoryId::kNotFound));
    EXPECT_TRUE(takeMessages().empty());
}

// --- to_url, to_object, destroy ----------------------------------------

// The URL of to_url names the context in omniNames; to_object resolves it
// at once, shows the type of the bound context and makes it the test
// object, which destroy then removes; the context's IOR then reaches the
// destroyed context.
TEST_F(ConsoleOmniNames, DestroyOfAnEmptyContextFoundThroughToUrlAndToObject) {
    const std::string id = unique("empty");
    ASSERT_NE(omniRoot()->bindNewContext(nameOf({{id, "ctx"}})), nullptr);
    const auto resolved = omniRoot()->resolve(nameOf({{id, "ctx"}}));
    ASSERT_NE(resolved, nullptr);
    const std::string iorText = iorToString(resolved->getObjRef()->toIor());
    applyOmniNames();

    console_.setText("txtString", id + ".ctx");
    console_.click("cmdToUrl");
    console_.expectNoError();
    EXPECT_EQ(console_.text("txtURL"), "corbaname::127.0.0.1:" + port() + "#" + id + ".ctx");

    console_.click("cmdStrToObj");
    console_.expectNoError();
    EXPECT_EQ(console_.labelText("lblObjType"), "Id= IDL:omg.org/CosNaming/NamingContextExt:1.0");
    console_.click("cmdDestroy");
    console_.expectNoError();
    const auto gone = errorOf([&] { m_NmContext::narrow(resolved)->destroy(); });
    ASSERT_TRUE(gone) << "the context survived destroy";
    EXPECT_EQ(gone->number(), systemErrorNumber(SystemExceptionKind::OBJECT_NOT_EXIST));

    console_.setText("txtURL", iorText);
    console_.click("cmdStrToObj");
    console_.expectNoError();
    EXPECT_EQ(console_.labelText("lblObjType"), "Id= IDL:omg.org/CosNaming/NamingContextExt:1.0");
    console_.click("cmdDestroy");
    const RecordedError again = console_.takeError();
    EXPECT_EQ(again.number, systemErrorNumber(SystemExceptionKind::OBJECT_NOT_EXIST));
    // A NamingContextExt passes as a NamingContext without a remote call,
    // so it is destroy itself that meets the destroyed context.
    EXPECT_THAT(again.source, StartsWith("cmdDestroy: destroy"));
}

TEST_F(ConsoleOmniNames, DestroyOfAContextWithABindingReportsNotEmpty) {
    const std::string id = unique("full");
    const auto context = omniRoot()->bindNewContext(nameOf({{id, ""}}));
    ASSERT_NE(context, nullptr);
    const auto kept = proxyOrb_->stringToObject(omniNames().rootIor());
    context->bind(nameOf({{"keep", ""}}), kept);
    applyOmniNames();

    console_.setText("txtURL", "corbaname::127.0.0.1:" + port() + "#" + id);
    console_.click("cmdStrToObj");
    console_.expectNoError();
    console_.click("cmdDestroy");
    const RecordedError taken = console_.takeError();
    EXPECT_EQ(taken.number, OrbErrorNumber::kUserException);
    EXPECT_EQ(taken.source, "cmdDestroy: destroy");
    EXPECT_THAT(taken.description, HasSubstr(NmRepositoryId::kNotEmpty));
    EXPECT_EQ(omniResolve({{id, ""}, {"keep", ""}}), kept->getId()) << "the binding went";
}

}  // namespace

namespace {

// to_object resolves a corbaname URL at once: a name that is not bound
// fails there, with omniNames' NotFound, and the type label stays empty.
TEST_F(ConsoleOmniNames, ToObjectOfAnUnboundCorbanameRaisesNotFound) {
    console_.setText("txtURL", "corbaname::127.0.0.1:" + port() + "#" + unique("unbound"));
    console_.click("cmdStrToObj");
    const RecordedError error = console_.takeError();
    EXPECT_EQ(error.number, OrbErrorNumber::kUserException);
    EXPECT_EQ(error.source, "cmdStrToObj: stringToObject");
    EXPECT_THAT(error.description, HasSubstr(NmRepositoryId::kNotFound));
    EXPECT_EQ(console_.labelText("lblObjType"), "");
}

}  // namespace
