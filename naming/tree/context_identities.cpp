#include "naming/tree/context_identities.hpp"

#include "orb/api/orb_url.hpp"

namespace quorvel::naming::tree {

ContextIdentities::Identities ContextIdentities::identify(const orb::Ior& reference) {
    const auto profile = reference.iiopProfile();
    if (!profile) return {orb::iorToString(reference)};
    std::string rest = ":";
    rest += std::to_string(profile->endpoint.port);
    rest += '/';
    rest += orb::escapeUrlOctets(profile->objectKey);
    Identities identities;
    for (const std::string& address : addresses_.of(profile->endpoint.host)) {
        std::string identity = address;
        identity.append(rest);
        identities.push_back(std::move(identity));
    }
    return identities;
}

std::optional<std::string> ContextIdentities::shownAt(const Identities& identities) const {
    for (const std::string& identity : identities) {
        if (const auto found = shown_.find(identity); found != shown_.end()) return found->second;
    }
    return std::nullopt;
}

void ContextIdentities::remember(const Identities& identities, const std::string& path) {
    for (const std::string& identity : identities) shown_.emplace(identity, path);
}

}  // namespace quorvel::naming::tree
