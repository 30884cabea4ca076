// Calls and error kinds the engine's tests hand to it.
#pragma once

#include "naming/load/load_run.hpp"
#include "tests/naming_load/virtual_load_clock.hpp"

#include <chrono>
#include <stdexcept>
#include <string>

namespace quorvel::test {

// Names the error being handled by what it says.
inline std::string kindFromWhat() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    }
}

// A call that takes `service` of the virtual clock and fails every
// `failEvery`-th time on its thread (never with 0).
inline naming::load::LoadCall serviceCall(VirtualLoadClock& clock, std::chrono::nanoseconds service,
                                          uint64_t failEvery = 0) {
    return [&clock, service, failEvery](size_t, uint64_t n) {
        clock.advance(service);
        if (failEvery != 0 && n % failEvery == failEvery - 1) throw std::runtime_error("refused");
    };
}

inline double inSeconds(std::chrono::nanoseconds t) {
    return std::chrono::duration<double>(t).count();
}

}  // namespace quorvel::test
