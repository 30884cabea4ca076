// The name server that a command talks to: --ns TARGET, else the
// environment variable QUORVEL_NS, else localhost:2809.
#pragma once

#include <stdexcept>
#include <string>

namespace quorvel::naming::cli {

// A target that cannot be one: bad usage, not a failed call.
class CliUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct NameServerTarget {
    std::string nameServiceUrl;  // the direct URL, or an IOR
    std::string initUrl;         // the bootstrap object; empty: no fallback
};

// host[:port] (2809 by default, "[v6]" in brackets) with the GIOP version
// "1.0", "1.1" or "1.2"; a corbaloc or corbaname URL; an IOR. Only a
// host[:port], and a corbaloc URL of the key "NameService", fall back to
// "INIT". Raises CliUsageError for a host or port that cannot be one.
NameServerTarget nameServerTarget(const std::string& target, const std::string& giop);

// The text to use: the option when given, else QUORVEL_NS, else the default.
std::string chosenTarget(const std::string& option);

}  // namespace quorvel::naming::cli
