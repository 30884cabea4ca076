#include "nm_proxy.hpp"

#include "orb_globals.hpp"
#include "orb_object_ref.hpp"

bool c_NmProxy::setObjRef(std::shared_ptr<OrbObjectRef> objRef, bool check) {
    try {
        if (!objRef) {
            ref_.reset();
            return true;
        }
        objRef->checkType(repositoryId_, check, 0);
        ref_ = std::move(objRef);
        return false;
    } catch (...) {
        OrbGlobals::instance().reraise("setObjRef", "");
    }
}
