// Apply's naming of the context found: the address is asked before the
// key, so a reference that has neither reports under "corbalocAddress".
#include "console_wire_fixture.hpp"

#include "base/orb_system_exception.hpp"

#include <gtest/gtest.h>

namespace {

using ApplyFoundContext = ConsoleWireTest;

// The bootstrap object hands out a context reference with no IIOP profile:
// its type id spares the "_is_a", and Apply then cannot name it.
TEST_F(ApplyFoundContext, NoIiopProfileReportsTheAddress) {
    Ior noIiop;
    noIiop.typeId = kContextId;
    noIiop.profiles.push_back(TaggedProfile{0x54560001u, {0, 1, 2, 3}});
    script("NameService", "_is_a", systemAnswer(SystemExceptionKind::OBJECT_NOT_EXIST));
    script("INIT", "get", objectAnswer(noIiop));
    applyHere();

    const RecordedError error = console.takeError();
    EXPECT_EQ(error.source, "Apply: corbalocAddress");
    EXPECT_EQ(error.number, systemExceptionNumber(SystemExceptionKind::INV_OBJREF));
    EXPECT_FALSE(nameGroupEnabled());
    EXPECT_EQ(console.window().testObj(), nullptr);
    EXPECT_EQ(console.labelText("lblNameServiceLoc"), urlHere("1.2", "NameService"));
    EXPECT_EQ(requestsTo("INIT", "get").size(), 1u);
}

}  // namespace
