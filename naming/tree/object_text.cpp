#include "naming/tree/object_text.hpp"

#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_interfaces.hpp"

namespace quorvel::naming::tree {

ObjectText describeObject(const std::shared_ptr<orb::cOrbObject>& object) {
    const std::shared_ptr<orb::OrbObjectRef> ref = object ? object->getObjRef() : nullptr;
    if (!ref) return {};
    // The reference's own type id, as its IOR shows it; a corbaloc URL has
    // none, and then the proxy's is shown.
    const std::string typeId = ref->typeId();
    return {typeId.empty() ? object->getId() : typeId, ref->toString(), false};
}

}  // namespace quorvel::naming::tree
