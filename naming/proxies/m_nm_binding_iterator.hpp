// Narrowing of any object to a binding iterator proxy.
#pragma once

#include <memory>

namespace quorvel::orb {
class cOrbObject;
}  // namespace quorvel::orb

namespace quorvel::naming {

class c_NmBindingIterator;

namespace m_NmBindingIterator {
// A new proxy holding the object's reference, after checkType; no object
// when the object is absent or holds no reference.
std::shared_ptr<c_NmBindingIterator> narrow(const std::shared_ptr<orb::cOrbObject>& object);
}  // namespace m_NmBindingIterator

}  // namespace quorvel::naming
