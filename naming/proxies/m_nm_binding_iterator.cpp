#include "naming/proxies/m_nm_binding_iterator.hpp"

#include "naming/proxies/nm_binding_iterator.hpp"
#include "naming/proxies/nm_narrowing.hpp"

namespace m_NmBindingIterator {
std::shared_ptr<c_NmBindingIterator> narrow(const std::shared_ptr<cOrbObject>& object) {
    return nmNarrow<c_NmBindingIterator>(object, true, "narrow");
}
}  // namespace m_NmBindingIterator
