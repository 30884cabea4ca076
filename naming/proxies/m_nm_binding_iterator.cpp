#include "naming/proxies/m_nm_binding_iterator.hpp"

#include "naming/proxies/nm_binding_iterator.hpp"
#include "naming/proxies/nm_narrowing.hpp"

namespace quorvel::naming {

namespace m_NmBindingIterator {
std::shared_ptr<c_NmBindingIterator> narrow(const std::shared_ptr<orb::cOrbObject>& object) {
    return nmNarrow<c_NmBindingIterator>(object, true, "narrow");
}
}  // namespace m_NmBindingIterator

}  // namespace quorvel::naming
