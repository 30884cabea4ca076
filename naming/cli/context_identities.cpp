#include "context_identities.hpp"

#include "nm_context.hpp"
#include "giop/orb_ior.hpp"
#include "api/orb_object_ref.hpp"
#include "api/orb_url.hpp"

#include <algorithm>
#include <cctype>

#include <netdb.h>
#include <sys/socket.h>

namespace {

// Every loopback address is this machine: Debian's /etc/hosts gives the
// host's own name 127.0.1.1, which a server's IOR may carry where the
// target said localhost.
std::string addressIdentity(const std::string& numeric) {
    const bool loopback = numeric.rfind("127.", 0) == 0 || numeric == "::1" ||
                          numeric.rfind("::ffff:127.", 0) == 0;
    return loopback ? "loopback" : numeric;
}

std::vector<std::string> resolvedAddresses(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::vector<std::string> addresses;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return addresses;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        char text[NI_MAXHOST];
        if (::getnameinfo(entry->ai_addr, entry->ai_addrlen, text, sizeof text, nullptr, 0,
                          NI_NUMERICHOST) == 0) {
            addresses.push_back(addressIdentity(text));
        }
    }
    ::freeaddrinfo(found);
    std::sort(addresses.begin(), addresses.end());
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    return addresses;
}

}  // namespace

const std::vector<std::string>& ContextIdentities::addressesOf(const std::string& host) {
    std::string bare = host;
    if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']') {
        bare = bare.substr(1, bare.size() - 2);
    }
    std::transform(bare.begin(), bare.end(), bare.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto found = addresses_.find(bare);
    if (found == addresses_.end()) {
        std::vector<std::string> resolved = resolvedAddresses(bare);
        if (resolved.empty()) resolved.push_back(bare);
        found = addresses_.emplace(bare, std::move(resolved)).first;
    }
    return found->second;
}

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
    for (const std::string& address : addressesOf(profile->endpoint.host)) {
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
