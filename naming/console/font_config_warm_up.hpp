// Loads the system's font configuration on a thread of its own while the
// application connects to the display. Parsing it is the largest part of
// the window's first caption (some 5 ms), a cost that a window without
// text never pays; done meanwhile, the caption finds it ready.
#pragma once

#include <thread>

namespace quorvel::naming::console {

class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

    // Returns once the configuration is loaded; again at once.
    void wait();

private:
    std::thread thread_;
};

}  // namespace quorvel::naming::console
