#include "bench/side_by_side/quorvel_client.hpp"

#include "naming/proxies/m_nm_context.hpp"
#include "naming/proxies/nm_binding_iterator.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/types/nm_binding_seq.hpp"
#include "naming/types/nm_name_component.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "naming/types/nm_string_name.hpp"
#include "orb/api/orb_core.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_globals.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/invocation/orb_runtime.hpp"
#include "orb/transport/tls_settings.hpp"

#include <stdexcept>

namespace quorvel::bench {

QuorvelClient::QuorvelClient(int32_t largestMessageMiB)
    : orb_(orb::OrbGlobals::instance().initOrb("", "", "0", 258, "", "", "", kQuorvelDeadlineMs)) {
    if (largestMessageMiB > 0) orb_->setOption(-largestMessageMiB);
    // As quorvel-cli: trust anchors and identity from QUORVEL_TLS_*, for
    // the TLS rows; none set leaves the settings as they were.
    const orb::TlsSettings tls = orb::resolveTlsSettings({});
    if (tls != orb::TlsSettings{}) {
        orb_->runtime()->settings().update([&](orb::OrbSettings& settings) { settings.tls = tls; });
    }
}

std::shared_ptr<naming::c_NmContext> QuorvelClient::context(const std::string& url) {
    auto context = naming::m_NmContext::narrow(orb_->stringToObject(url));
    if (!context) throw std::runtime_error("Quorvel: no naming context at " + url);
    return context;
}

std::shared_ptr<naming::c_NmNameComponentSeq> quorvelName(const std::string& id,
                                                          const std::string& kind) {
    return naming::nameOf({{id, kind}});
}

bool quorvelResolve(naming::c_NmContext& context,
                    const std::shared_ptr<naming::c_NmNameComponentSeq>& name) {
    return context.resolve(name) != nullptr;
}

std::string quorvelResolveKey(naming::c_NmContext& context,
                              const std::shared_ptr<naming::c_NmNameComponentSeq>& name) {
    const auto object = context.resolve(name);
    const auto ref = object ? object->getObjRef() : nullptr;
    return ref ? ref->corbalocKey() : std::string();
}

int32_t quorvelList(naming::c_NmContext& context, int32_t howMany) {
    std::shared_ptr<naming::c_NmBindingSeq> bl;
    std::shared_ptr<naming::c_NmBindingIterator> bi;
    context.list(howMany, bl, bi);
    if (bi) bi->destroy();
    return bl ? bl->Length() : 0;
}

std::string quorvelCorbalocAt(naming::c_NmContext& context, const std::string& hostAndPort,
                              const std::string& version) {
    const auto ref = context.getObjRef();
    const std::string at = version == "1.0" ? "" : version + "@";
    return "corbaloc::" + at + hostAndPort + "/" + ref->corbalocKey();
}

}  // namespace quorvel::bench
