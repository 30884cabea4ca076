// What requests to an object speak right now: the address they go to, the
// GIOP version and the char code set, as ping and check report them.
#pragma once

#include <cstdint>
#include <string>

namespace quorvel::orb {
class OrbObjectRef;
}  // namespace quorvel::orb

namespace quorvel::naming::cli {

class CliSession;

struct WireFacts {
    std::string host;  // empty when the reference has no address
    uint16_t port = 0;
    std::string giop = "none";  // "1.2"
    std::string charCodeSet;    // "ISO-8859-1" or "UTF-8"
};

// Makes a request to learn the code set, without sending it.
WireFacts wireFacts(CliSession& session, orb::OrbObjectRef& target);

}  // namespace quorvel::naming::cli
