// Narrowing: a new proxy of the wanted class holding the given object's
// reference. Whether the reference fits is for checkType to decide.
#pragma once

#include "orb/base/orb_globals.hpp"
#include "orb/base/orb_interfaces.hpp"

#include <memory>

namespace quorvel::naming {

// No object, or an object without a reference, gives no object.
template <class Proxy>
std::shared_ptr<Proxy> nmNarrow(const std::shared_ptr<orb::cOrbObject>& object, bool check,
                                const char* label) {
    try {
        if (!object) {
            return nullptr;
        }
        auto proxy = std::make_shared<Proxy>();
        if (proxy->setObjRef(object->getObjRef(), check)) {
            return nullptr;
        }
        return proxy;
    } catch (...) {
        orb::OrbGlobals::instance().reraise(label, "");
    }
}

}  // namespace quorvel::naming
