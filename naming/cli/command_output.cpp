#include "command_output.hpp"

#include "orb_interfaces.hpp"
#include "orb_object_ref.hpp"

ObjectText describeObject(const std::shared_ptr<cOrbObject>& object) {
    const std::shared_ptr<OrbObjectRef> ref = object ? object->getObjRef() : nullptr;
    if (!ref) return {};
    return {object->getId(), ref->toString(), false};
}

void addObject(CommandOutput& out, const ObjectText& object) {
    if (object.nil) {
        out.data["type_id"] = nullptr;
        out.data["ior"] = nullptr;
        out.text += "nil\n";
        return;
    }
    out.data["type_id"] = object.typeId;
    out.data["ior"] = object.ior;
    out.text += object.typeId + "\n" + object.ior + "\n";
}
