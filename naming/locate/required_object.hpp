// The console's answer to an absent object where it needs one: the error
// "Missing an object" (number 1) instead of a call on nothing.
#pragma once

#include "orb/base/orb_globals.hpp"

#include <cstdint>
#include <memory>

namespace quorvel::naming {

inline constexpr int32_t kMissingObjectError = 1;

template <class T>
T& requiredObject(const std::shared_ptr<T>& object) {
    if (!object) {
        orb::OrbGlobals::instance().raiseError(kMissingObjectError, "Missing an object", "");
    }
    return *object;
}

}  // namespace quorvel::naming
