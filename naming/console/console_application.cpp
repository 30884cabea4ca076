#include "naming/console/console_application.hpp"

ConsoleApplication::ConsoleApplication(int& argc, char** argv)
    : FontConfigWarmUp(), QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Quorvel"));
    setStyle(QStringLiteral("Fusion"));
    wait();
}
