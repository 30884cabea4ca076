// The name server that a command talks to: --ns TARGET, else the
// environment variable QUORVEL_NS, else localhost:2809.
#pragma once

#include <string>

struct NameServerTarget {
    std::string nameServiceUrl;  // the direct URL, or an IOR
    std::string initUrl;  // the bootstrap object; empty: no fallback
};

// host[:port] (2809 by default, "[v6]" in brackets) with the GIOP version
// "1.0", "1.1" or "1.2"; a corbaloc or corbaname URL; an IOR. Only a
// host[:port], and a corbaloc URL of the key "NameService", fall back to
// "INIT". Raises std::invalid_argument for a port that is not one.
NameServerTarget nameServerTarget(const std::string& target, const std::string& giop);

// The text to use: the option when given, else QUORVEL_NS, else the default.
std::string chosenTarget(const std::string& option);
