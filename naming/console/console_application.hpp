// The console's application object: Qt's, named "Quorvel", in the Fusion
// style, with Quorvel's icon on every window, and the font configuration
// loaded meanwhile on a thread of its own (see FontConfigWarmUp). The
// program and its benchmarks start the same way.
#pragma once

#include "naming/console/font_config_warm_up.hpp"

#include <QApplication>
#include <QIcon>

namespace quorvel::naming::console {

class ConsoleApplication : private FontConfigWarmUp, public QApplication {
public:
    // The warm-up, a base listed first, starts before Qt connects to the
    // display; it is done when the constructor returns.
    ConsoleApplication(int& argc, char** argv);
};

// The icon "quorvel" of the installed icon theme, else the one built into
// the program.
QIcon consoleIcon();

}  // namespace quorvel::naming::console
