// What the TLS checks probe: the server's TLS and plain IIOP addresses and
// what its reference requires of a connection, read from the root's IOR
// (or, for a root reached by a corbaloc URL, from a reference the server
// made itself), with the ssliop addresses the root was reached at.
#pragma once

#include "orb/api/orb_url.hpp"
#include "orb/giop/orb_ior.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::naming::check {

struct TlsTarget {
    std::vector<orb::IiopEndpoint> tlsEndpoints;    // where TLS is served, each once
    std::vector<orb::IiopEndpoint> plainEndpoints;  // the reference's open IIOP ports
    uint16_t targetRequires = 0;                    // of its SSL and TLS components
    bool tlsRequired = false;                       // by the reference: no plain IIOP
    std::string rule;                          // why the reference's calls take TLS, or plain IIOP
    std::vector<uint8_t> key;                  // the object key requests of the probes name
    std::chrono::milliseconds timeout{20000};  // of each probe connection (--timeout)
};

// The target of ior's first IIOP profile, with reachedAt's ssliop addresses
// first among the TLS endpoints. None, with the reason in why, when neither
// offers TLS. Raises MARSHAL on a malformed security component.
std::optional<TlsTarget> tlsTargetOf(const orb::Ior& ior,
                                     const std::vector<orb::CorbalocAddress>& reachedAt,
                                     std::string& why);

}  // namespace quorvel::naming::check
