#include "naming/proxies/nm_proxy.hpp"

#include "naming/types/nm_repository_ids.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_globals.hpp"

namespace quorvel::naming {

namespace {

// The naming interfaces that derive from others, made known to checkType
// once, so that a NamingContextExt reference (what omniNames hands out)
// passes as a NamingContext without asking the object.
void registerNamingDerivations() {
    static const bool registered = [] {
        orb::OrbObjectRef::registerDerivation(NmRepositoryId::kNamingContextExt,
                                              NmRepositoryId::kNamingContext);
        return true;
    }();
    (void)registered;
}

}  // namespace

bool c_NmProxy::setObjRef(std::shared_ptr<orb::OrbObjectRef> objRef, bool check) {
    try {
        if (!objRef) {
            ref_.reset();
            return true;
        }
        registerNamingDerivations();
        objRef->checkType(repositoryId_, check, 0);
        ref_ = std::move(objRef);
        return false;
    } catch (...) {
        orb::OrbGlobals::instance().reraise("setObjRef", "");
    }
}

}  // namespace quorvel::naming
