// Narrowing of any object to the bootstrap proxy, without a type check:
// bootstrap objects do not all answer "_is_a".
#pragma once

#include <memory>

namespace quorvel::orb {
class cOrbObject;
}  // namespace quorvel::orb

namespace quorvel::naming {

class c_SunInitialReferences;

namespace m_SunInitialReferences {
// A new proxy holding the object's reference; no object when the object is
// absent or holds no reference.
std::shared_ptr<c_SunInitialReferences> uncheckedNarrow(
    const std::shared_ptr<orb::cOrbObject>& object);
}  // namespace m_SunInitialReferences

}  // namespace quorvel::naming
