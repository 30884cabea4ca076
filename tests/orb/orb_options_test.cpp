// What the ORB's start-up arguments and option numbers set.
#include "tests/support/expect_error.hpp"
#include "tests/support/scripted_giop_server.hpp"

#include "orb/api/orb_core.hpp"
#include "orb/base/orb_globals.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/giop/orb_ior.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/invocation/orb_request.hpp"
#include "orb/base/orb_system_exception.hpp"

#include <gtest/gtest.h>

using namespace quorvel::orb;
using namespace quorvel::test;

namespace {

using std::chrono::milliseconds;

}  // namespace

TEST(InitOrb, ArgumentsBecomeSettings) {
    OrbGlobals& globals = OrbGlobals::instance();
    const OrbSettings plain = globals.initOrb("", "", "0", 258, "", "", "", 0)->settings();
    EXPECT_EQ(plain.defaultHost, "localhost");
    EXPECT_EQ(plain.defaultPort, 2809);
    EXPECT_EQ(plain.maxGiopMinor, 2);
    EXPECT_EQ(plain.fallbackCharCodeSet, CharCodeSet::Latin1);
    EXPECT_FALSE(plain.hexDump);
    EXPECT_EQ(plain.deadline, milliseconds(60000));

    const OrbSettings chosen =
        globals.initOrb("test", "example", "1900", 257, "UTF-8", "hexdump", "", 1500)->settings();
    EXPECT_EQ(chosen.orbId, "test");
    EXPECT_EQ(chosen.defaultHost, "example");
    EXPECT_EQ(chosen.defaultPort, 1900);
    EXPECT_EQ(chosen.maxGiopMinor, 1);
    EXPECT_EQ(chosen.fallbackCharCodeSet, CharCodeSet::Utf8);
    EXPECT_TRUE(chosen.hexDump);
    EXPECT_EQ(chosen.deadline, milliseconds(1500));
}

TEST(InitOrb, UnusableArgumentsRaiseBadParam) {
    struct Case {
        const char* what;
        std::string port;
        int32_t giop;
        std::string codeSet;
        std::string logOptions;
        int32_t deadline;
    };
    const Case cases[] = {
        {"GIOP 1.3", "0", 0x0103, "", "", 0},
        {"GIOP 2.0", "0", 0x0200, "", "", 0},
        {"port with letters", "19a", 258, "", "", 0},
        {"port too large", "70000", 258, "", "", 0},
        {"unknown code set", "0", 258, "EBCDIC", "", 0},
        {"unknown log option", "0", 258, "", "verbose", 0},
        {"negative deadline", "0", 258, "", "", -1},
    };
    for (const Case& c : cases) {
        const auto error = errorOf([&] {
            OrbGlobals::instance().initOrb("", "", c.port, c.giop, c.codeSet, c.logOptions, "",
                                           c.deadline);
        });
        ASSERT_TRUE(error.has_value()) << c.what;
        EXPECT_EQ(error->kind(), SystemExceptionKind::BAD_PARAM) << c.what;
        EXPECT_EQ(error->source(), "initOrb") << c.what;
    }
}

TEST(OrbCoreOptions, NumbersSetDeadlineAndHexDumps) {
    auto core = OrbCore::create();
    struct Step {
        int32_t option;
        milliseconds deadline;
        bool hexDump;
    };
    const Step steps[] = {
        {20000, milliseconds(20000), false}, {1, milliseconds(20000), true},
        {2, milliseconds(20000), false},     {3, milliseconds(0), false},
        {100, milliseconds(100), false},     {1, milliseconds(100), true},
        {0, milliseconds(60000), false},
    };
    for (const Step& step : steps) {
        core->setOption(step.option);
        EXPECT_EQ(core->settings().deadline, step.deadline) << step.option;
        EXPECT_EQ(core->settings().hexDump, step.hexDump) << step.option;
    }
    for (const int32_t unknown : {4, 10, -2048, -100000}) {
        const auto error = errorOf([&] { core->setOption(unknown); });
        ASSERT_TRUE(error.has_value()) << unknown;
        EXPECT_EQ(error->kind(), SystemExceptionKind::BAD_PARAM);
    }
}

// 11 to 99 bound the connections per endpoint to n - 10; 0 restores sixteen.
TEST(OrbCoreOptions, ElevenToNinetyNineBoundTheConnectionsPerEndpoint) {
    auto core = OrbCore::create();
    EXPECT_EQ(core->settings().connectionsPerEndpoint, 16u);
    const std::pair<int32_t, size_t> steps[] = {{11, 1}, {99, 89}, {18, 8}, {0, 16}};
    for (const auto& [option, most] : steps) {
        core->setOption(option);
        EXPECT_EQ(core->settings().connectionsPerEndpoint, most) << option;
    }
}

// Negative numbers choose the largest message in MiB; the cap applies to
// the replies of the calls that follow.
TEST(OrbCoreOptions, NegativeNumbersSetTheLargestMessage) {
    constexpr size_t kMiB = 1024 * 1024;
    auto core = OrbCore::create();
    EXPECT_EQ(core->settings().maxMessageSize, 32 * kMiB);
    const std::pair<int32_t, size_t> steps[] = {
        {-64, 64 * kMiB}, {-2047, 2047 * kMiB}, {-1, kMiB}, {0, 32 * kMiB}, {-1, kMiB}};
    for (const auto& [option, size] : steps) {
        core->setOption(option);
        EXPECT_EQ(core->settings().maxMessageSize, size) << option;
    }

    ScriptedGiopServer server;
    const std::string body(700 * 1024, 'x');
    auto reply = [&] {
        return ScriptedReply::noException([&](OrbStream& out) {
            out.writeString(body);
            out.writeString(body);
        });
    };
    auto ref = core->stringToObject(server.corbaloc("k"))->getObjRef();
    server.enqueue(reply());
    const auto error = errorOf([&] { ref->createRequest("op", 0)->invoke(false); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), SystemExceptionKind::MARSHAL);
    EXPECT_EQ(error->minor(), OrbMinor::kMessageTooLarge) << error->what();
    core->setOption(-2);
    server.enqueue(reply());
    auto request = ref->createRequest("op", 0);
    request->invoke(false);
    EXPECT_EQ(request->replyStream().readString(), body);
}

// Option 1 on a reference: GIOP 1.0 without service contexts, whatever the
// reference offers.
TEST(OrbRefOptions, BootstrapDialectSendsPlainGiop10) {
    ScriptedGiopServer server;
    IiopProfile profile;
    profile.minor = 2;
    profile.endpoint = {server.host(), server.port()};
    profile.objectKey = {'I', 'N', 'I', 'T'};
    OrbStream codeSets = OrbStream::encapsulation();
    for (const uint32_t value : {0x00010001u, 1u, 0x05010001u, 0x00010109u, 0u}) {
        codeSets.writeUInt32(value);
    }
    profile.components.push_back({kTagCodeSets, codeSets.bytes()});
    Ior ior;
    ior.profiles.push_back(encodeIiopProfile(profile));

    auto core = OrbCore::create();
    auto ref = core->stringToObject(iorToString(ior))->getObjRef();
    ref->setOption(1);
    auto request = ref->createRequest("get", 0);
    request->argStream().writeString("NameService");
    request->invoke(false);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const RecordedRequest& sent = requests[0];
    EXPECT_EQ(sent.minor, 0);
    EXPECT_TRUE(sent.serviceContexts.empty());
    EXPECT_EQ(sent.key(), "INIT");
    EXPECT_EQ(sent.bodyStream().readString(), "NameService");

    const auto error = errorOf([&] { ref->setOption(7); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), SystemExceptionKind::BAD_PARAM);
}
