// Object URLs: corbaloc and corbaname, and the %-escaping of object keys.
#pragma once

#include "orb/base/orb_wire_text.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::orb {

struct CorbalocAddress {
    uint8_t major = 1;
    uint8_t minor = 0;
    std::string host;  // without brackets for IPv6
    uint16_t port = 2809;
    // An ssliop address: IIOP over TLS, its port always given.
    bool tls = false;
};

struct CorbalocUrl {
    std::vector<CorbalocAddress> addresses;  // tried in order
    std::vector<uint8_t> key;
};

struct CorbanameUrl {
    CorbalocUrl context;     // key "NameService" unless the URL gives one
    std::string stringName;  // the %-decoded part after "#", may be empty
};

// Parsing raises BAD_PARAM with a description that says what is wrong.
// A missing host gives defaultHost; a missing port gives defaultPort, but
// for ssliop, which has no default port: that is refused ("needs a port").
CorbalocUrl parseCorbaloc(const std::string& url, const std::string& defaultHost = "localhost",
                          uint16_t defaultPort = 2809);
CorbanameUrl parseCorbaname(const std::string& url, const std::string& defaultHost = "localhost",
                            uint16_t defaultPort = 2809);

// ":" (or "ssliop:" for TLS) [ major "." minor "@" when not 1.0 ] host
// (bracketed when IPv6) ":" port.
// Raises INV_OBJREF for a host that a corbaloc URL cannot carry: an empty
// one, or one with a character outside host-name or IPv6 syntax.
std::string formatCorbalocAddress(const CorbalocAddress& address);

// Key octets to URL text and back. Octets outside the unreserved set are
// written as %XX, so that binary keys survive; unescape raises BAD_PARAM on
// a malformed escape.
std::string escapeUrlOctets(const std::vector<uint8_t>& octets);
std::vector<uint8_t> unescapeUrlOctets(std::string_view text);

}  // namespace quorvel::orb
