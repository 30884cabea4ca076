// Object references inside CDR streams: OrbStream::readObject and
// writeObject, which need the reference types on top of the stream.
#include "orb/api/orb_generic_object.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/cdr/orb_stream.hpp"
#include "orb/giop/orb_ior.hpp"

namespace quorvel::orb {

std::shared_ptr<cOrbObject> OrbStream::readObject() {
    Ior ior = readIor(*this);
    if (ior.isNil()) return nullptr;
    return std::make_shared<OrbGenericObject>(OrbObjectRef::fromIor(core_, std::move(ior)));
}

void OrbStream::writeObject(const std::shared_ptr<cOrbObject>& object) {
    const std::shared_ptr<OrbObjectRef> ref = object ? object->getObjRef() : nullptr;
    writeIor(*this, ref ? ref->toIor() : Ior{});
}

}  // namespace quorvel::orb
