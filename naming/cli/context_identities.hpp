// The contexts a tree has shown, told apart by where they live: the port
// and object key of their reference and every address its host stands
// for, so that a context named "localhost" in a corbaloc URL and
// "127.0.0.1" in the server's IOR is known as one. All loopback addresses
// count as one.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class c_NmContext;

class ContextIdentities {
public:
    // The path where context was first shown, if it was.
    std::optional<std::string> shownAt(const std::shared_ptr<c_NmContext>& context);
    void remember(const std::shared_ptr<c_NmContext>& context, const std::string& path);

private:
    // One identity per address of the reference's host; the whole
    // reference when it has no IIOP profile.
    std::vector<std::string> identitiesOf(const std::shared_ptr<c_NmContext>& context);
    // The numeric addresses of host, each host resolved once; the host's
    // own text when it does not resolve.
    const std::vector<std::string>& addressesOf(const std::string& host);

    std::map<std::string, std::vector<std::string>> addresses_;
    std::map<std::string, std::string> shown_;  // identity -> path first shown
};
