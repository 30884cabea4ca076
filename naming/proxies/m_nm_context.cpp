#include "naming/proxies/m_nm_context.hpp"

#include "naming/proxies/nm_context.hpp"
#include "naming/proxies/nm_narrowing.hpp"

namespace quorvel::naming {

namespace m_NmContext {
std::shared_ptr<c_NmContext> narrow(const std::shared_ptr<orb::cOrbObject>& object) {
    return nmNarrow<c_NmContext>(object, true, "narrow");
}
}  // namespace m_NmContext

}  // namespace quorvel::naming
