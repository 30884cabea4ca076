#include "naming/console/console_application.hpp"

#include <QTimer>

// The built-in icon is a resource of the static library
// (naming/console/CMakeLists.txt), whose start-up code nothing would link:
// the icon loads it by name. Q_INIT_RESOURCE declares its loader where it
// stands, so outside every namespace.
static void loadBuiltInIcon() {
#ifdef QUORVEL_BUILT_IN_ICON
    Q_INIT_RESOURCE(quorvel_icon);
#endif
}

namespace quorvel::naming::console {

ConsoleApplication::ConsoleApplication(int& argc, char** argv)
    : FontConfigWarmUp(), QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Quorvel"));
    // Wayland takes the icon from the desktop entry that this names.
    setDesktopFileName(QStringLiteral("quorvel"));
    // Set when the event loop first runs, after the first window has been
    // mapped: looking the icon up in the icon theme and decoding it would
    // otherwise hold the window's start by a sixth. Qt hands the icon on to
    // the windows already open.
    QTimer::singleShot(0, this, [this] { setWindowIcon(consoleIcon()); });
    setStyle(QStringLiteral("Fusion"));
    wait();
}

QIcon consoleIcon() {
    loadBuiltInIcon();
    return QIcon::fromTheme(QStringLiteral("quorvel"),
                            QIcon(QStringLiteral(":/quorvel/quorvel.png")));
}

}  // namespace quorvel::naming::console
