#include "naming/bootstrap/m_sun_initial_references.hpp"

#include "naming/bootstrap/sun_initial_references.hpp"
#include "naming/proxies/nm_narrowing.hpp"

namespace quorvel::naming {

namespace m_SunInitialReferences {
std::shared_ptr<c_SunInitialReferences> uncheckedNarrow(
    const std::shared_ptr<orb::cOrbObject>& object) {
    return nmNarrow<c_SunInitialReferences>(object, false, "uncheckedNarrow");
}
}  // namespace m_SunInitialReferences

}  // namespace quorvel::naming
