// The console's application object: Qt's, named "Quorvel", in the Fusion
// style, with the font configuration loaded meanwhile on a thread of its
// own (see FontConfigWarmUp). The program and its benchmarks start the
// same way.
#pragma once

#include "naming/console/font_config_warm_up.hpp"

#include <QApplication>

namespace quorvel::naming::console {

class ConsoleApplication : private FontConfigWarmUp, public QApplication {
public:
    // The warm-up, a base listed first, starts before Qt connects to the
    // display; it is done when the constructor returns.
    ConsoleApplication(int& argc, char** argv);
};

}  // namespace quorvel::naming::console
