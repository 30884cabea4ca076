#include "naming/console/font_config_warm_up.hpp"

#include <fontconfig/fontconfig.h>

namespace quorvel::naming::console {

// Fontconfig is thread-safe: should Qt ask for the configuration before
// this thread is done, both get one, and Qt's stays current.
FontConfigWarmUp::FontConfigWarmUp() : thread_([] { FcInit(); }) {}

FontConfigWarmUp::~FontConfigWarmUp() { wait(); }

void FontConfigWarmUp::wait() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

}  // namespace quorvel::naming::console
