// main of the console test suites: Qt's offscreen platform unless the
// caller chose another, one application for the whole run, started as the
// program starts its own.
#include "naming/console/console_application.hpp"

#include <gtest/gtest.h>

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    quorvel::naming::console::ConsoleApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
