// Narrowing of any object to a naming context proxy.
#pragma once

#include <memory>

namespace quorvel::orb {
class cOrbObject;
}  // namespace quorvel::orb

namespace quorvel::naming {

class c_NmContext;

namespace m_NmContext {
// A new proxy holding the object's reference, after checkType; no object
// when the object is absent or holds no reference.
std::shared_ptr<c_NmContext> narrow(const std::shared_ptr<orb::cOrbObject>& object);
}  // namespace m_NmContext

}  // namespace quorvel::naming
