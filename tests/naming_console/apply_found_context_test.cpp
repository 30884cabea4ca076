// Apply when the bootstrap object hands out a context reference with no
// IIOP profile: its type id would spare the narrowing's "_is_a", but the
// call that confirms the context cannot reach it, so Apply reports the
// direct attempt's error and names nothing.
#include "tests/naming_console/console_wire_fixture.hpp"

#include "orb/base/orb_system_exception.hpp"

#include <gtest/gtest.h>

using namespace quorvel::orb;
using namespace quorvel::test;

namespace {

using ApplyFoundContext = ConsoleWireTest;

TEST_F(ApplyFoundContext, NoIiopProfileReportsTheDirectError) {
    Ior noIiop;
    noIiop.typeId = kContextId;
    noIiop.profiles.push_back(TaggedProfile{0x54560001u, {0, 1, 2, 3}});
    script("NameService", "_is_a", systemAnswer(SystemExceptionKind::OBJECT_NOT_EXIST));
    script("INIT", "get", objectAnswer(noIiop));
    applyHere();

    const RecordedError error = console.takeError();
    EXPECT_TRUE(startsWith(error.source, "Apply: getNmRootContext")) << error.source;
    EXPECT_EQ(error.number, systemExceptionNumber(SystemExceptionKind::OBJECT_NOT_EXIST));
    EXPECT_FALSE(console.nameGroupEnabled());
    EXPECT_EQ(console.window().testObj(), nullptr);
    EXPECT_EQ(console.labelText("lblNameServiceLoc"), urlHere("1.2", "NameService"));
    EXPECT_EQ(requestsTo("INIT", "get").size(), 1u);
}

}  // namespace
