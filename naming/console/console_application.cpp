#include "naming/console/console_application.hpp"

namespace quorvel::naming::console {

ConsoleApplication::ConsoleApplication(int& argc, char** argv)
    : FontConfigWarmUp(), QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Quorvel"));
    setStyle(QStringLiteral("Fusion"));
    wait();
}

}  // namespace quorvel::naming::console
