// Narrowing of any object to a extended naming context proxy.
#pragma once

#include <memory>

namespace quorvel::orb {
class cOrbObject;
}  // namespace quorvel::orb

namespace quorvel::naming {

class c_NmContextExt;

namespace m_NmContextExt {
// A new proxy holding the object's reference, after checkType; no object
// when the object is absent or holds no reference.
std::shared_ptr<c_NmContextExt> narrow(const std::shared_ptr<orb::cOrbObject>& object);
}  // namespace m_NmContextExt

}  // namespace quorvel::naming
