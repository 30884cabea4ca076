#include "context_identities.hpp"

#include "api/orb_url.hpp"

std::vector<std::string> ContextIdentities::identitiesOf(const Ior& reference) {
    const auto profile = reference.iiopProfile();
    if (!profile) return {iorToString(reference)};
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

std::optional<std::string> ContextIdentities::shownAt(const Ior& reference) {
    for (const std::string& identity : identitiesOf(reference)) {
        if (const auto found = shown_.find(identity); found != shown_.end()) return found->second;
    }
    return std::nullopt;
}

void ContextIdentities::remember(const Ior& reference, const std::string& path) {
    for (const std::string& identity : identitiesOf(reference)) shown_.emplace(identity, path);
}
