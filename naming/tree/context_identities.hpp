// The contexts a tree has shown, told apart by where they live: the port
// and object key of their reference and every address its host stands
// for, so that a context named "localhost" in a corbaloc URL and
// "127.0.0.1" in the server's IOR is known as one (HostAddresses).
#pragma once

#include "naming/tree/host_addresses.hpp"
#include "orb/giop/orb_ior.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorvel::naming::tree {

class ContextIdentities {
public:
    // lookupDeadline bounds the lookup of each host name.
    explicit ContextIdentities(std::chrono::milliseconds lookupDeadline,
                               HostAddresses::Resolver resolver = HostAddresses::systemResolver)
        : addresses_(lookupDeadline, std::move(resolver)) {}

    // One identity per address of the reference's host; the whole
    // reference when it has no IIOP profile. The reference is taken as it
    // was before the context was called, which a permanent forward may
    // change.
    using Identities = std::vector<std::string>;
    Identities identify(const orb::Ior& reference);

    // The path where the context of these identities was first shown, if
    // it was.
    std::optional<std::string> shownAt(const Identities& identities) const;
    void remember(const Identities& identities, const std::string& path);

private:
    HostAddresses addresses_;
    std::unordered_map<std::string, std::string> shown_;  // identity -> path first shown
};

}  // namespace quorvel::naming::tree
