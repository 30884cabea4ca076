// The numeric addresses a host stands for, as identities of `list -r`'s
// contexts: a numeric host as it is, without any lookup; "localhost" as
// loopback; a name through the resolver, each name asked once and for at
// most the command's deadline (a name that is not answered in time stands
// for itself). The resolver is the ORB's own lookup, which ends at the
// deadline. All loopback addresses count as one, "loopback".
#pragma once

#include "orb/base/orb_deadline.hpp"

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quorvel::naming::tree {

class HostAddresses {
public:
    // The numeric addresses of a name, empty when it does not resolve by
    // the deadline, which it ends at.
    using Resolver = std::function<std::vector<std::string>(const std::string& name,
                                                            const orb::Deadline& deadline)>;

    explicit HostAddresses(std::chrono::milliseconds deadline, Resolver resolver = systemResolver);

    // host as an IOR or URL spells it, brackets and case as they come.
    const std::vector<std::string>& of(const std::string& host);

    // The ORB's lookup (orb::lookUpHost).
    static std::vector<std::string> systemResolver(const std::string& name,
                                                   const orb::Deadline& deadline);

private:
    std::vector<std::string> lookedUp(const std::string& name) const;

    std::chrono::milliseconds deadline_;
    Resolver resolver_;
    std::map<std::string, std::vector<std::string>> known_;
};

}  // namespace quorvel::naming::tree
