// The log: one line per request with endpoint, version, id, operation,
// reply status and time; hex dumps only when switched on.
#include "tests/support/file_text.hpp"
#include "tests/support/scripted_giop_server.hpp"
#include "tests/support/temp_folder.hpp"

#include "orb/api/orb_core.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_globals.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/invocation/orb_request.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

using namespace quorvel::orb;
using namespace quorvel::test;

TEST(RequestLog, OneLinePerRequestAndHexDumpsOnlyWhenSwitchedOn) {
    const TempFolder folder;
    const std::string path = folder.file("quorvel.log");
    OrbGlobals::instance().startLog(path, "Starting the log test");

    ScriptedGiopServer server;
    server.enqueue(ScriptedReply::noException());
    server.enqueue(ScriptedReply::systemException("IDL:omg.org/CORBA/OBJECT_NOT_EXIST:1.0", 0, 1));
    auto core = OrbCore::create();
    auto ref = core->stringToObject(server.corbaloc("k", "1.1"))->getObjRef();
    ref->createRequest("first_op", 0)->invoke(true);
    core->setOption(1);  // hex dumps on
    EXPECT_ANY_THROW(ref->createRequest("second_op", 0)->invoke(true));
    core->setOption(2);

    const std::string log = fileText(path);
    const std::string endpoint = "127.0.0.1:" + std::to_string(server.port());
    EXPECT_TRUE(std::regex_search(
        log, std::regex(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} Starting the log test$)",
                        std::regex::multiline)));
    EXPECT_TRUE(std::regex_search(
        log, std::regex(endpoint + R"( GIOP 1\.1 id 1 first_op NO_EXCEPTION \d+ ms)")));
    EXPECT_TRUE(std::regex_search(
        log, std::regex(endpoint + R"( GIOP 1\.1 id 2 second_op SYSTEM_EXCEPTION \d+ ms)")));
    EXPECT_NE(log.find("ERROR in second_op: invoke: "), std::string::npos);
    // One dump of the request and one of the reply, for the second call only.
    EXPECT_EQ(log.find("request to " + endpoint), log.rfind("request to " + endpoint));
    EXPECT_NE(log.find("reply from " + endpoint), std::string::npos);
    EXPECT_LT(log.find("first_op NO_EXCEPTION"), log.find("request to "));
    EXPECT_NE(log.find("47 49 4F 50 01 01"), std::string::npos) << "GIOP 1.1 in hex";
}

// The log is an aid: a path that cannot be opened (here a directory) costs
// one warning line on standard error per attempt, and the ORB works on
// without a log.
TEST(RequestLog, UnopenablePathWarnsAndTheOrbGoesOnWithoutALog) {
    const TempFolder folder;
    const std::filesystem::path dir = folder.path();
    OrbGlobals& globals = OrbGlobals::instance();
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(globals.startLog(dir.string(), "Starting the log test"));
    std::shared_ptr<OrbCore> core;
    EXPECT_NO_THROW(core = globals.initOrb("", "", "0", 258, "", "", dir.string(), 0));
    const std::string warnings = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(globals.log().active());
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 2) << warnings;
    EXPECT_EQ(warnings.rfind("Warning: ", 0), 0u) << warnings;
    EXPECT_NE(warnings.find(dir.string()), std::string::npos) << warnings;
    ASSERT_NE(core, nullptr);
    ScriptedGiopServer server;
    EXPECT_NO_THROW(core->stringToObject(server.corbaloc("k"))
                        ->getObjRef()
                        ->createRequest("op", 0)
                        ->invoke(true));
}
