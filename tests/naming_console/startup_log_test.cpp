// A program folder where the log file cannot be written: the window still
// starts, with a warning on standard error instead of a log.
#include "tests/console_support/console_fixture.hpp"

#include <gtest/gtest.h>

#include <QDir>

using namespace quorvel::naming::console;
using namespace quorvel::test;

TEST(ConsoleStartup, StartsWhenTheLogCannotBeOpened) {
    ConsoleWindow console;
    // A folder in the log file's place cannot be opened for appending.
    ASSERT_TRUE(QDir(console.dir()).mkdir(QStringLiteral("Quorvel.log")));
    testing::internal::CaptureStderr();
    frmQuorvel* window = nullptr;
    EXPECT_NO_THROW(window = &console.open());
    const std::string warnings = testing::internal::GetCapturedStderr();
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window->orb(), nullptr);
    EXPECT_NE(warnings.find("Quorvel.log"), std::string::npos) << warnings;
    console.expectNoError();
}
