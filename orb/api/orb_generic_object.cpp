#include "orb/api/orb_generic_object.hpp"

#include "orb/api/orb_object_ref.hpp"

namespace quorvel::orb {

OrbGenericObject::OrbGenericObject(std::shared_ptr<OrbObjectRef> ref) : ref_(std::move(ref)) {}

bool OrbGenericObject::setObjRef(std::shared_ptr<OrbObjectRef> objRef, bool /*check*/) {
    // A generic object has no type of its own to check against.
    ref_ = std::move(objRef);
    return ref_ == nullptr;
}

std::string OrbGenericObject::getId() const { return ref_ ? ref_->typeId() : std::string(); }

}  // namespace quorvel::orb
