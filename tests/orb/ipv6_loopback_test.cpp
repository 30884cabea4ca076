// A bracketed IPv6 corbaloc address reaches a server on ::1, and the
// reference shows the address bracketed again.
#include "tests/support/scripted_giop_server.hpp"

#include "orb/api/orb_core.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/invocation/orb_request.hpp"

#include <gtest/gtest.h>

using namespace quorvel::orb;
using namespace quorvel::test;

TEST(Ipv6Loopback, BracketedAddressIsReachedAndShownBracketed) {
    ScriptedGiopServer server("::1");
    auto core = OrbCore::create();
    const std::string url = "corbaloc::1.2@[::1]:" + std::to_string(server.port()) + "/v6key";
    auto ref = core->stringToObject(url)->getObjRef();
    ref->createRequest("op", 0)->invoke(true);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].key(), "v6key");
    EXPECT_EQ("corbaloc:" + ref->corbalocAddress() + "/" + ref->corbalocKey(), url);
}
