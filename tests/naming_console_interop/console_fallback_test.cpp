// Apply's fallback through the bootstrap object: a scripted server that
// knows no "NameService" but whose "INIT" object hands out the root context
// of a real omniNames. The console then works on omniNames alone. A direct
// failure of another kind asks no "INIT", and a failed fallback reports the
// direct attempt's error.
#include "tests/console_support/console_fixture.hpp"
#include "tests/support/expect_error.hpp"
#include "tests/support/omninames_server.hpp"
#include "tests/support/scripted_giop_server.hpp"

#include "naming/proxies/m_nm_context.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/types/nm_name_component.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "naming/types/nm_string_name.hpp"
#include "orb/api/orb_core.hpp"
#include "orb/base/orb_error.hpp"
#include "orb/base/orb_globals.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/base/orb_system_exception.hpp"
#include "orb/giop/orb_ior.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::naming::console;
using namespace quorvel::test;

namespace {

using ::testing::StartsWith;

constexpr const char* kObjectNotExist = "IDL:omg.org/CORBA/OBJECT_NOT_EXIST:1.0";
constexpr const char* kNoPermission = "IDL:omg.org/CORBA/NO_PERMISSION:1.0";
constexpr uint32_t kCompletedNo = 1;

int32_t systemErrorNumber(SystemExceptionKind kind) {
    return OrbErrorNumber::kSystemExceptionBase | static_cast<int32_t>(kind);
}

size_t countKey(const std::vector<RecordedRequest>& requests, const std::string& key) {
    size_t count = 0;
    for (const RecordedRequest& request : requests) {
        count += request.key() == key ? 1 : 0;
    }
    return count;
}

class ConsoleFallback : public OmniNamesTest {
protected:
    void SetUp() override {
        OmniNamesTest::SetUp();
        if (HasFatalFailure()) return;
        console_.open();
    }

    // "NameService" answers nameServiceError; "get" on "INIT" answers with
    // omniNames' root context, or initError when there is one. Anything
    // else is refused, so that a stray request shows as a failure.
    void script(const std::string& nameServiceError, const std::string& initError = "") {
        const Ior root = iorFromString(omniNames().rootIor());
        server_.setHandler([=](const RecordedRequest& request) {
            if (request.key() == "NameService") {
                return ScriptedReply::systemException(nameServiceError, 0, kCompletedNo);
            }
            if (request.key() == "INIT" && request.operation == "get") {
                if (!initError.empty()) {
                    return ScriptedReply::systemException(initError, 0, kCompletedNo);
                }
                return ScriptedReply::noException([root](OrbStream& out) { writeIor(out, root); });
            }
            return ScriptedReply::systemException("IDL:omg.org/CORBA/BAD_OPERATION:1.0", 0,
                                                  kCompletedNo);
        });
    }
    void applyScripted() { console_.apply("127.0.0.1", std::to_string(server_.port()), "1.2"); }

    // What omniNames has under a one-component name: the type id, or the
    // repository id of the user exception it raises.
    std::string omniResolve(const std::string& id, const std::string& kind) {
        const auto name = nameOf({{id, kind}});
        std::string result;
        const auto raised = errorOf<OrbUserException>(
            [&] {
                const auto root =
                    m_NmContext::narrow(proxyOrb_->stringToObject(omniNames().corbaloc()));
                const auto object = root->resolve(name);
                result = object ? object->getId() : "no object";
            },
            [](const OrbUserException& error) { return error.exception()->TypeId(); });
        return raised ? *raised : result;
    }

    ScriptedGiopServer server_;
    ConsoleWindow console_;
    std::shared_ptr<OrbCore> proxyOrb_ =
        OrbGlobals::instance().initOrb("", "", "0", 258, "", "", "", 10000);
};

TEST_F(ConsoleFallback, ApplyFindsOmniNamesThroughInitAndTheButtonsUseIt) {
    script(kObjectNotExist);
    applyScripted();
    console_.expectNoError();

    const std::vector<RecordedRequest> requests = server_.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].key(), "NameService");
    const RecordedRequest& init = requests[1];
    EXPECT_EQ(init.key(), "INIT");
    EXPECT_EQ(init.operation, "get");
    EXPECT_EQ(init.bodyStream().readString(), "NameService");
    // The bootstrap reference speaks GIOP 1.0 without service contexts.
    EXPECT_EQ(init.minor, 0);
    EXPECT_TRUE(init.serviceContexts.empty());

    // The label names the context found: omniNames' address and key.
    const std::vector<uint8_t> rootKey =
        iorFromString(omniNames().rootIor()).iiopProfile().value().objectKey;
    EXPECT_EQ(console_.labelText("lblNameServiceLoc"),
              omniNames().corbaloc(std::string(rootKey.begin(), rootKey.end()), "1.2"));
    EXPECT_EQ(console_.labelText("lblObjType"), "Id= My special object");
    EXPECT_TRUE(console_.button("cmdBind")->isEnabled());

    const std::string id = "fallback-bound";
    console_.setName({{id, "obj"}});
    console_.click("cmdBind");
    console_.expectNoError();
    EXPECT_EQ(omniResolve(id, "obj"), "My special object");

    console_.click("cmdResolve");
    console_.expectNoError();
    EXPECT_EQ(console_.dialogs().messages, std::vector<std::string>{"Id= My special object"});

    // The extended context comes from the URL of the context found.
    console_.click("cmdToString");
    console_.expectNoError();
    EXPECT_EQ(console_.text("txtString"), id + ".obj");
    console_.click("cmdResolveStr");
    console_.expectNoError();
    EXPECT_EQ(console_.dialogs().messages.size(), 2u);

    EXPECT_EQ(server_.requests().size(), requests.size()) << "a button went to the scripted server";
}

struct DirectFailure {
    const char* name;
    const char* nameServiceError;
    const char* initError;  // empty: "INIT" would hand out omniNames' root
    size_t initRequests;
    SystemExceptionKind reported;
};

void PrintTo(const DirectFailure& c, std::ostream* out) { *out << c.name; }

class ConsoleFallbackFailure : public ConsoleFallback,
                               public ::testing::WithParamInterface<DirectFailure> {};

TEST_P(ConsoleFallbackFailure, ApplyReportsTheDirectAttemptsError) {
    const DirectFailure& c = GetParam();
    script(c.nameServiceError, c.initError);
    const std::string typeLabel = console_.labelText("lblObjType");
    applyScripted();

    const RecordedError taken = console_.takeError();
    EXPECT_EQ(taken.number, systemErrorNumber(c.reported));
    EXPECT_THAT(taken.source, StartsWith("Apply: getNmRootContext"));
    const std::vector<RecordedRequest> requests = server_.requests();
    EXPECT_EQ(countKey(requests, "NameService"), 1u);
    EXPECT_EQ(countKey(requests, "INIT"), c.initRequests);
    EXPECT_EQ(requests.size(), 1u + c.initRequests);

    EXPECT_EQ(console_.labelText("lblNameServiceLoc"), server_.corbaloc("NameService", "1.2"));
    EXPECT_FALSE(console_.button("cmdBind")->isEnabled());
    EXPECT_EQ(console_.window().testObj(), nullptr);
    EXPECT_EQ(console_.labelText("lblObjType"), typeLabel);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleFallbackFailure,
    ::testing::Values(DirectFailure{"OtherSystemErrorAsksNoInit", kNoPermission, "", 0,
                                    SystemExceptionKind::NO_PERMISSION},
                      DirectFailure{"FailedFallbackReportsTheDirectError", kObjectNotExist,
                                    kNoPermission, 1, SystemExceptionKind::OBJECT_NOT_EXIST}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
