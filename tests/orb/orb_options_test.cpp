// What the ORB's start-up arguments and option numbers set.
#include "tests/support/expect_error.hpp"
#include "tests/support/scripted_giop_server.hpp"

#include "orb/api/orb_core.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_globals.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/base/orb_system_exception.hpp"
#include "orb/giop/orb_ior.hpp"
#include "orb/invocation/orb_request.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

using namespace quorvel::orb;
using namespace quorvel::test;

namespace {

using std::chrono::milliseconds;

constexpr size_t kMiB = 1024 * 1024;

// The settings that initOrb's arguments and the option numbers choose.
struct Chosen {
    std::string orbId;
    std::string defaultHost;
    uint16_t defaultPort;
    uint8_t maxGiopMinor;
    CharCodeSet fallbackCharCodeSet;
    bool hexDump;
    milliseconds deadline;
    size_t maxMessageSize;
    size_t connectionsPerEndpoint;
    std::chrono::seconds idleTime;
};

void expectSettings(const OrbSettings& settings, const Chosen& chosen) {
    EXPECT_EQ(settings.orbId, chosen.orbId);
    EXPECT_EQ(settings.defaultHost, chosen.defaultHost);
    EXPECT_EQ(settings.defaultPort, chosen.defaultPort);
    EXPECT_EQ(settings.maxGiopMinor, chosen.maxGiopMinor);
    EXPECT_EQ(settings.fallbackCharCodeSet, chosen.fallbackCharCodeSet);
    EXPECT_EQ(settings.hexDump, chosen.hexDump);
    EXPECT_EQ(settings.deadline, chosen.deadline);
    EXPECT_EQ(settings.maxMessageSize, chosen.maxMessageSize);
    EXPECT_EQ(settings.connectionsPerEndpoint, chosen.connectionsPerEndpoint);
    EXPECT_EQ(settings.idleTime, chosen.idleTime);
}

// What an ORB of no arguments starts with.
const Chosen kDefaults = {"",    "localhost",         2809,      2,  CharCodeSet::Latin1,
                          false, milliseconds(60000), 32 * kMiB, 16, std::chrono::seconds(60)};

Chosen with(Chosen chosen, const std::function<void(Chosen&)>& change) {
    change(chosen);
    return chosen;
}

}  // namespace

// Each row: initOrb's arguments, and the settings they give or BAD_PARAM
// from "initOrb" (no settings).
TEST(InitOrb, ArgumentsBecomeSettingsOrRaiseBadParam) {
    struct Row {
        const char* what;
        std::string orbId;
        std::string host;
        std::string port;
        int32_t giop;
        std::string codeSet;
        std::string logOptions;
        int32_t deadline;
        std::optional<Chosen> settings;
    };
    const Row rows[] = {
        {"no arguments", "", "", "0", 258, "", "", 0, kDefaults},
        {"every argument", "test", "example", "1900", 257, "UTF-8", "hexdump", 1500,
         with(kDefaults,
              [](Chosen& c) {
                  c.orbId = "test";
                  c.defaultHost = "example";
                  c.defaultPort = 1900;
                  c.maxGiopMinor = 1;
                  c.fallbackCharCodeSet = CharCodeSet::Utf8;
                  c.hexDump = true;
                  c.deadline = milliseconds(1500);
              })},
        {"empty port, GIOP 1.0, Latin-1 by name", "", "", "", 256, "ISO-8859-1", "", 0,
         with(kDefaults, [](Chosen& c) { c.maxGiopMinor = 0; })},
        {"highest port", "", "", "65535", 258, "", "", 0,
         with(kDefaults, [](Chosen& c) { c.defaultPort = 65535; })},
        {"GIOP 1.3", "", "", "0", 0x0103, "", "", 0, std::nullopt},
        {"GIOP 2.0", "", "", "0", 0x0200, "", "", 0, std::nullopt},
        {"port with letters", "", "", "19a", 258, "", "", 0, std::nullopt},
        {"port one too large", "", "", "65536", 258, "", "", 0, std::nullopt},
        {"port too large", "", "", "70000", 258, "", "", 0, std::nullopt},
        {"unknown code set", "", "", "0", 258, "EBCDIC", "", 0, std::nullopt},
        {"unknown log option", "", "", "0", 258, "", "verbose", 0, std::nullopt},
        {"negative deadline", "", "", "0", 258, "", "", -1, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::shared_ptr<OrbCore> core;
        const auto error = errorOf([&] {
            core = OrbGlobals::instance().initOrb(row.orbId, row.host, row.port, row.giop,
                                                  row.codeSet, row.logOptions, "", row.deadline);
        });
        if (row.settings) {
            ASSERT_FALSE(error.has_value()) << error->what();
            ASSERT_NE(core, nullptr);
            expectSettings(core->settings(), *row.settings);
        } else {
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->kind(), SystemExceptionKind::BAD_PARAM);
            EXPECT_EQ(error->source(), "initOrb");
        }
    }
}

// The option numbers in turn on one ORB, each row what the settings are
// after it: 1 and 2 switch hex dumps, 3 drops the deadline, 100 and up set
// it in ms, 11 to 99 bound the connections per endpoint to n - 10, negative
// numbers choose the largest message in MiB, -10000 - s the idle time of
// connections in seconds (-10000: none), 0 restores the defaults; an
// unknown number raises BAD_PARAM and changes nothing.
TEST(OrbCoreOptions, EachNumberSetsItsSettingAndNoOther) {
    struct Step {
        int32_t option;
        // What it changes; nullptr: an unknown number, which changes nothing.
        std::function<void(Chosen&)> change;
    };
    const Step steps[] = {
        {20000, [](Chosen& c) { c.deadline = milliseconds(20000); }},
        {1, [](Chosen& c) { c.hexDump = true; }},
        {2, [](Chosen& c) { c.hexDump = false; }},
        {3, [](Chosen& c) { c.deadline = milliseconds(0); }},
        {100, [](Chosen& c) { c.deadline = milliseconds(100); }},
        {1, [](Chosen& c) { c.hexDump = true; }},
        {11, [](Chosen& c) { c.connectionsPerEndpoint = 1; }},
        {99, [](Chosen& c) { c.connectionsPerEndpoint = 89; }},
        {18, [](Chosen& c) { c.connectionsPerEndpoint = 8; }},
        {-64, [](Chosen& c) { c.maxMessageSize = 64 * kMiB; }},
        {-2047, [](Chosen& c) { c.maxMessageSize = 2047 * kMiB; }},
        {-1, [](Chosen& c) { c.maxMessageSize = kMiB; }},
        {-10005, [](Chosen& c) { c.idleTime = std::chrono::seconds(5); }},
        {-96400, [](Chosen& c) { c.idleTime = std::chrono::seconds(86400); }},
        {-10000, [](Chosen& c) { c.idleTime = std::chrono::seconds(0); }},
        {-96401, nullptr},
        {4, nullptr},
        {10, nullptr},
        {-2048, nullptr},
        {-100000, nullptr},
        {0,
         [](Chosen& c) {
             c.deadline = kDefaults.deadline;
             c.hexDump = kDefaults.hexDump;
             c.maxMessageSize = kDefaults.maxMessageSize;
             c.connectionsPerEndpoint = kDefaults.connectionsPerEndpoint;
             c.idleTime = kDefaults.idleTime;
         }},
    };
    auto core = OrbCore::create();
    Chosen expected = kDefaults;
    expectSettings(core->settings(), expected);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.option);
        const auto error = errorOf([&] { core->setOption(step.option); });
        if (step.change) {
            ASSERT_FALSE(error.has_value()) << error->what();
            step.change(expected);
        } else {
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->kind(), SystemExceptionKind::BAD_PARAM);
        }
        expectSettings(core->settings(), expected);
    }
}

// The cap on the largest message applies to the replies of the calls that
// follow: 1 MiB refuses a reply of two strings of 700 KiB, 2 MiB takes it.
TEST(OrbCoreOptions, TheLargestMessageAppliesToTheRepliesThatFollow) {
    auto core = OrbCore::create();
    core->setOption(-1);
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
