// Host names to addresses under a call's deadline. A numeric host (IPv4,
// IPv6) needs no lookup; a name is asked of the DNS with c-ares, whose
// sockets are waited on for no longer than the deadline allows, so a
// silent server holds a call no longer than any other step. Answers are
// kept for kHostCacheTime, as a caching system resolver would.
#pragma once

#include "orb/base/orb_deadline.hpp"

#include <asio.hpp>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::orb {

inline constexpr std::chrono::seconds kHostCacheTime{5};

// The environment variable that names the DNS servers to ask in place of
// those of /etc/resolv.conf, in c-ares's list form ("127.0.0.1:5353",
// "[::1]:53,192.0.2.1"); unset or empty: the system's.
inline constexpr const char* kDnsServersVariable = "QUORVEL_DNS_SERVERS";

// The addresses of host, in the order the resolver gives them. shown names
// the host in errors ("host:port"). Raises TRANSIENT (completed NO) when
// the name does not resolve, or does not within the deadline: "could not
// resolve the host name of <shown> (<n> ms of lookup) within <budget>".
std::vector<asio::ip::address> lookUpHost(const std::string& host, const std::string& shown,
                                          const Deadline& deadline);

// Forgets every kept answer (for tests that change the DNS servers).
void forgetLookedUpHosts();

}  // namespace quorvel::orb
