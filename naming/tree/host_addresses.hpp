// The numeric addresses a host stands for, as identities of `list -r`'s
// contexts: a numeric host as it is, without any lookup; "localhost" as
// loopback; a name through the resolver, each name asked once and for at
// most the command's deadline (a name that is not answered in time stands
// for itself). All loopback addresses count as one, "loopback".
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quorvel::naming::tree {

class HostAddresses {
public:
    // The numeric addresses of a name, empty when it does not resolve.
    // May block: it is called on a thread of its own and abandoned after
    // the deadline.
    using Resolver = std::function<std::vector<std::string>(const std::string& name)>;

    explicit HostAddresses(std::chrono::milliseconds deadline, Resolver resolver = systemResolver);

    // host as an IOR or URL spells it, brackets and case as they come.
    const std::vector<std::string>& of(const std::string& host);

    // getaddrinfo.
    static std::vector<std::string> systemResolver(const std::string& name);

private:
    std::vector<std::string> lookedUp(const std::string& name) const;

    std::chrono::milliseconds deadline_;
    Resolver resolver_;
    std::map<std::string, std::vector<std::string>> known_;
};

}  // namespace quorvel::naming::tree
