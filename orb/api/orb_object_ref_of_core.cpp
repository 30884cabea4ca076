// References made for a core that is known only as the core: the runtime
// its requests share is taken from it here, so that the reference itself
// never reaches up to the core.
#include "orb/api/orb_core.hpp"
#include "orb/api/orb_object_ref.hpp"

namespace quorvel::orb {

std::shared_ptr<OrbObjectRef> OrbObjectRef::fromIor(std::shared_ptr<OrbCore> core, Ior ior) {
    std::shared_ptr<OrbRuntime> runtime = core ? core->runtime() : nullptr;
    return fromIor(std::move(core), std::move(runtime), std::move(ior));
}

std::shared_ptr<OrbObjectRef> OrbObjectRef::fromCorbaloc(std::shared_ptr<OrbCore> core,
                                                         CorbalocUrl url) {
    std::shared_ptr<OrbRuntime> runtime = core ? core->runtime() : nullptr;
    return fromCorbaloc(std::move(core), std::move(runtime), std::move(url));
}

}  // namespace quorvel::orb
