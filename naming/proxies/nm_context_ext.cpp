#include "naming/proxies/nm_context_ext.hpp"

#include "naming/proxies/nm_declared_exceptions.hpp"
#include "naming/proxies/nm_invocation.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "naming/types/nm_repository_ids.hpp"
#include "orb/cdr/orb_stream.hpp"

namespace quorvel::naming {

namespace {
using namespace NmDeclared;

const NmOperation kToString{"to_string", "toString", {&kInvalidName}};
const NmOperation kToName{"to_name", "toName", {&kInvalidName}};
const NmOperation kToUrl{"to_url", "toUrl", {&kInvalidAddress, &kInvalidName}};
const NmOperation kResolveStr{"resolve_str",
                              "resolveStr",
                              {&kNotFound, &kCannotProceed, &kInvalidName}};
}  // namespace

c_NmContextExt::c_NmContextExt() : c_NmProxy(NmRepositoryId::kNamingContextExt) {}

std::string c_NmContextExt::toString(const Name& n) {
    std::string result;
    nmInvoke(
        getObjRef(), kToString, [&](orb::OrbStream& args) { nmWriteName(args, n); },
        [&](orb::OrbStream& reply) { result = reply.readString(); });
    return result;
}

c_NmContextExt::Name c_NmContextExt::toName(const std::string& sn) {
    Name result;
    nmInvoke(
        getObjRef(), kToName, [&](orb::OrbStream& args) { args.writeString(sn); },
        [&](orb::OrbStream& reply) {
            auto name = std::make_shared<c_NmNameComponentSeq>();
            name->readMe(reply, 0);
            result = std::move(name);
        });
    return result;
}

std::string c_NmContextExt::toUrl(const std::string& addr, const std::string& sn) {
    std::string result;
    nmInvoke(
        getObjRef(), kToUrl,
        [&](orb::OrbStream& args) {
            args.writeString(addr);
            args.writeString(sn);
        },
        [&](orb::OrbStream& reply) { result = reply.readString(); });
    return result;
}

std::shared_ptr<orb::cOrbObject> c_NmContextExt::resolveStr(const std::string& sn) {
    std::shared_ptr<orb::cOrbObject> result;
    nmInvoke(
        getObjRef(), kResolveStr, [&](orb::OrbStream& args) { args.writeString(sn); },
        [&](orb::OrbStream& reply) { result = reply.readObject(); });
    return result;
}

}  // namespace quorvel::naming
