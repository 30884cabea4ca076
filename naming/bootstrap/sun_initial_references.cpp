#include "naming/bootstrap/sun_initial_references.hpp"

#include "naming/proxies/nm_invocation.hpp"
#include "naming/types/nm_string_seq.hpp"
#include "orb/cdr/orb_stream.hpp"

namespace quorvel::naming {

namespace {
// The bootstrap object declares no user exceptions.
const NmOperation kGet{"get", "getFunc", {}};
const NmOperation kList{"list", "list", {}};
}  // namespace

c_SunInitialReferences::c_SunInitialReferences()
    : c_NmProxy("IDL:omg.org/IOP/InitialReferences:1.0") {}

std::shared_ptr<orb::cOrbObject> c_SunInitialReferences::getFunc(const std::string& id) {
    std::shared_ptr<orb::cOrbObject> result;
    nmInvoke(
        getObjRef(), kGet, [&](orb::OrbStream& args) { args.writeString(id); },
        [&](orb::OrbStream& reply) { result = reply.readObject(); });
    return result;
}

std::shared_ptr<c_StringSeq> c_SunInitialReferences::list() {
    std::shared_ptr<c_StringSeq> result;
    nmInvoke(getObjRef(), kList, nullptr, [&](orb::OrbStream& reply) {
        auto names = std::make_shared<c_StringSeq>();
        names->readMe(reply, 0);
        result = std::move(names);
    });
    return result;
}

}  // namespace quorvel::naming
