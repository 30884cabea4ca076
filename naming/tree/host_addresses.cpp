#include "naming/tree/host_addresses.hpp"

#include "orb/base/orb_system_exception.hpp"
#include "orb/transport/host_lookup.hpp"

#include <algorithm>
#include <cctype>

#include <arpa/inet.h>
#include <sys/socket.h>

namespace quorvel::naming::tree {

namespace {

// Every loopback address is this machine: Debian's /etc/hosts gives the
// host's own name 127.0.1.1, which a server's IOR may carry where the
// target said localhost.
std::string addressIdentity(const std::string& numeric) {
    const bool loopback =
        numeric.rfind("127.", 0) == 0 || numeric == "::1" || numeric.rfind("::ffff:127.", 0) == 0;
    return loopback ? "loopback" : numeric;
}

// The canonical text of a numeric IPv4 or IPv6 address; empty for a name.
std::string numericAddress(const std::string& host) {
    unsigned char bytes[sizeof(in6_addr)];
    char text[INET6_ADDRSTRLEN];
    for (const int family : {AF_INET, AF_INET6}) {
        if (::inet_pton(family, host.c_str(), bytes) == 1 &&
            ::inet_ntop(family, bytes, text, sizeof text) != nullptr) {
            return text;
        }
    }
    return {};
}

}  // namespace

HostAddresses::HostAddresses(std::chrono::milliseconds deadline, Resolver resolver)
    : deadline_(deadline), resolver_(std::move(resolver)) {}

const std::vector<std::string>& HostAddresses::of(const std::string& host) {
    std::string bare = host;
    if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']') {
        bare = bare.substr(1, bare.size() - 2);
    }
    std::transform(bare.begin(), bare.end(), bare.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto found = known_.find(bare);
    if (found == known_.end()) {
        std::vector<std::string> addresses;
        if (const std::string numeric = numericAddress(bare); !numeric.empty()) {
            addresses.push_back(addressIdentity(numeric));
        } else if (bare == "localhost") {
            addresses.push_back("loopback");
        } else {
            addresses = lookedUp(bare);
        }
        if (addresses.empty()) addresses.push_back(bare);
        found = known_.emplace(bare, std::move(addresses)).first;
    }
    return found->second;
}

std::vector<std::string> HostAddresses::lookedUp(const std::string& name) const {
    std::vector<std::string> addresses =
        resolver_(name, orb::Deadline::after(deadline_, orb::OrbClock::steady()));
    std::transform(addresses.begin(), addresses.end(), addresses.begin(), addressIdentity);
    std::sort(addresses.begin(), addresses.end());
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    return addresses;
}

std::vector<std::string> HostAddresses::systemResolver(const std::string& name,
                                                       const orb::Deadline& deadline) {
    std::vector<std::string> addresses;
    try {
        for (const asio::ip::address& address : orb::lookUpHost(name, name, deadline)) {
            addresses.push_back(address.to_string());
        }
    } catch (const orb::OrbSystemException&) {
        // Not resolved, or not by the deadline: the name stands for itself.
        addresses.clear();
    }
    return addresses;
}

}  // namespace quorvel::naming::tree
