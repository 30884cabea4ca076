// The contexts a tree has shown, told apart by where they live: the port
// and object key of their reference and every address its host stands
// for, so that a context named "localhost" in a corbaloc URL and
// "127.0.0.1" in the server's IOR is known as one (HostAddresses).
#pragma once

#include "host_addresses.hpp"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class c_NmContext;

class ContextIdentities {
public:
    // lookupDeadline bounds the lookup of each host name.
    explicit ContextIdentities(std::chrono::milliseconds lookupDeadline,
                               HostAddresses::Resolver resolver = HostAddresses::systemResolver)
        : addresses_(lookupDeadline, std::move(resolver)) {}

    // The path where context was first shown, if it was.
    std::optional<std::string> shownAt(const std::shared_ptr<c_NmContext>& context);
    void remember(const std::shared_ptr<c_NmContext>& context, const std::string& path);

private:
    // One identity per address of the reference's host; the whole
    // reference when it has no IIOP profile.
    std::vector<std::string> identitiesOf(const std::shared_ptr<c_NmContext>& context);
    HostAddresses addresses_;
    std::map<std::string, std::string> shown_;  // identity -> path first shown
};
