// omniNames restarted between two calls on one ORB: the pooled connection
// to the old process is found dead and replaced, and the second call
// succeeds, on the root context and on an IOR that the first call got.
#include "tests/support/omninames_server.hpp"

#include "orb/api/orb_core.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_globals.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/invocation/orb_request.hpp"

#include <gtest/gtest.h>

using namespace quorvel::orb;
using namespace quorvel::test;

namespace {

// resolve of a one-component name; gives the bound object.
std::shared_ptr<cOrbObject> resolve(const std::shared_ptr<OrbObjectRef>& context,
                                    const std::string& id) {
    auto request = context->createRequest("resolve", 0);
    OrbStream& args = request->argStream();
    args.writeULong(1);
    args.writeString(id);
    args.writeString("");
    EXPECT_FALSE(request->invoke(true)) << "resolve of " << id << " raised a user exception";
    return request->replyStream().readObject();
}

TEST(OmniNamesRestart, SecondCallAfterARestartSucceeds) {
    OmniNamesServer omniNames;
    auto core = OrbGlobals::instance().initOrb("", "", "0", 258, "", "", "", 5000);
    auto root = core->stringToObject(omniNames.corbaloc())->getObjRef();

    auto request = root->createRequest("bind_new_context", 0);
    OrbStream& args = request->argStream();
    args.writeULong(1);
    args.writeString("kept");
    args.writeString("");
    ASSERT_FALSE(request->invoke(true));
    auto kept = request->replyStream().readObject();
    ASSERT_NE(kept, nullptr);

    for (int restart = 1; restart <= 2; ++restart) {
        SCOPED_TRACE("restart " + std::to_string(restart));
        omniNames.restart();
        std::shared_ptr<cOrbObject> found;
        ASSERT_NO_THROW(found = resolve(root, "kept"));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->getObjRef()->toString(), kept->getObjRef()->toString());
        // The IOR goes over the connection of its own code set; it too
        // outlived the old process.
        EXPECT_NO_THROW(
            kept->getObjRef()->checkType("IDL:omg.org/CosNaming/NamingContext:1.0", true, 0));
        auto list = kept->getObjRef()->createRequest("list", 0);
        list->argStream().writeULong(0);
        EXPECT_NO_THROW(list->invoke(true));
    }
}

}  // namespace
