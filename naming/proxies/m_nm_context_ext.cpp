#include "naming/proxies/m_nm_context_ext.hpp"

#include "naming/proxies/nm_context_ext.hpp"
#include "naming/proxies/nm_narrowing.hpp"

namespace quorvel::naming {

namespace m_NmContextExt {
std::shared_ptr<c_NmContextExt> narrow(const std::shared_ptr<orb::cOrbObject>& object) {
    return nmNarrow<c_NmContextExt>(object, true, "narrow");
}
}  // namespace m_NmContextExt

}  // namespace quorvel::naming
