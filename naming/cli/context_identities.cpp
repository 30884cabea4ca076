#include "context_identities.hpp"

#include "nm_context.hpp"
#include "giop/orb_ior.hpp"
#include "api/orb_object_ref.hpp"
#include "api/orb_url.hpp"

std::vector<std::string> ContextIdentities::identitiesOf(
    const std::shared_ptr<c_NmContext>& context) {
    const std::shared_ptr<OrbObjectRef> ref = context ? context->getObjRef() : nullptr;
    if (!ref) return {};
    const Ior ior = ref->toIor();
    const auto profile = ior.iiopProfile();
    if (!profile) return {iorToString(ior)};
    std::string rest = ":";
    rest += std::to_string(profile->endpoint.port);
    rest += '/';
    rest += escapeUrlOctets(profile->objectKey);
    std::vector<std::string> identities;
    for (const std::string& address : addresses_.of(profile->endpoint.host)) {
        std::string identity = address;
        identity.append(rest);
        identities.push_back(std::move(identity));
    }
    return identities;
}

std::optional<std::string> ContextIdentities::shownAt(
    const std::shared_ptr<c_NmContext>& context) {
    for (const std::string& identity : identitiesOf(context)) {
        if (const auto found = shown_.find(identity); found != shown_.end()) return found->second;
    }
    return std::nullopt;
}

void ContextIdentities::remember(const std::shared_ptr<c_NmContext>& context,
                                 const std::string& path) {
    for (const std::string& identity : identitiesOf(context)) shown_.emplace(identity, path);
}
