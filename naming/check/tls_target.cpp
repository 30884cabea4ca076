#include "naming/check/tls_target.hpp"

#include "orb/giop/orb_ior_security.hpp"

#include <algorithm>

namespace quorvel::naming::check {

namespace {

void addOnce(std::vector<orb::IiopEndpoint>& to, const orb::IiopEndpoint& endpoint) {
    if (std::find(to.begin(), to.end(), endpoint) == to.end()) to.push_back(endpoint);
}

}  // namespace

std::optional<TlsTarget> tlsTargetOf(const orb::Ior& ior,
                                     const std::vector<orb::CorbalocAddress>& reachedAt,
                                     std::string& why) {
    TlsTarget target;
    for (const orb::CorbalocAddress& address : reachedAt) {
        if (address.tls) addOnce(target.tlsEndpoints, {address.host, address.port});
    }
    std::optional<orb::IiopProfile> profile;
    for (const orb::TaggedProfile& tagged : ior.profiles) {
        if (tagged.tag == orb::kTagInternetIop) {
            profile = orb::decodeIiopProfile(tagged);
            break;
        }
    }
    if (profile) {
        const orb::ProfileSecurity security = orb::profileSecurity(*profile);
        target.targetRequires = security.transportRequires();
        const orb::ProfileRoute route = orb::routeProfile(*profile, true);
        target.tlsRequired = route.tlsRequired;
        target.rule = route.reason;
        for (const orb::RoutedEndpoint& routed : route.endpoints) {
            if (routed.tls) addOnce(target.tlsEndpoints, routed.endpoint);
        }
        if (profile->endpoint.port != 0) addOnce(target.plainEndpoints, profile->endpoint);
        for (const orb::IiopEndpoint& alternate : profile->alternateEndpoints()) {
            if (alternate.port != 0) addOnce(target.plainEndpoints, alternate);
        }
        target.key = profile->objectKey;
    }
    if (target.tlsEndpoints.empty()) {
        why =
            "the root was not reached over ssliop and its reference offers no TLS (no "
            "TAG_SSL_SEC_TRANS, no TLS transport mechanism)";
        return std::nullopt;
    }
    return target;
}

}  // namespace quorvel::naming::check
