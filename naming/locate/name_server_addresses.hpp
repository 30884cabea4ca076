// The corbaloc addresses that the console builds from its connection
// fields. Texts are taken exactly as typed: nothing is trimmed.
#pragma once

#include <string>

namespace quorvel::naming {

// Apply's address: ":" host for version "1.0", else ":" version "@" host;
// ":" port follows unless the port is "2809" or empty. Over TLS the address
// is "ssliop:" in place of the first ":", and the port always follows when
// there is one: an ssliop address has no default port, so an empty one is
// left for the URL's reader to refuse.
std::string nameServerAddress(const std::string& version, const std::string& host,
                              const std::string& port, bool tls = false);

// to_url's address: ":" host ":" port, always with the port and never with
// a version.
std::string toUrlAddress(const std::string& host, const std::string& port);

}  // namespace quorvel::naming
