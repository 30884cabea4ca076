// omniORB's client over TLS: its SSL transport (libomnisslTP4) linked into
// the TLS probe only, verifying the server against a CA file.
#pragma once

#include <string>

namespace quorvel::bench {

// Call before the ORB starts: the CA file (PEM) the server's certificate
// is verified against, peer verification on.
void omniOrbUseTls(const std::string& caFile);

// The value of an environment variable; std::runtime_error when unset.
std::string requiredEnvironment(const char* name);

}  // namespace quorvel::bench
