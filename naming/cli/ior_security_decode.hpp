// ior decode's view of a reference's TLS: the security components of a
// profile field by field (TAG_SSL_SEC_TRANS, TAG_CSI_SEC_MECH_LIST with its
// TAG_TLS_SEC_TRANS), and the way a call would go.
#pragma once

#include "orb/giop/orb_ior.hpp"
#include "orb/giop/orb_ior_security.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::naming::cli {

// "TAG_SSL_SEC_TRANS", "TAG_CSI_SEC_MECH_LIST"; null for other tags.
const char* securityComponentName(uint32_t tag);

// A security component as JSON fields of entry and as text lines; raises
// MARSHAL when it does not decode, before adding anything. False (nothing
// added) for a component of another tag.
bool decodeSecurityComponent(const orb::TaggedComponent& component, nlohmann::json& entry,
                             std::string& text);

// Where calls to a profile go (routeProfile): the JSON "route" and one
// text line.
nlohmann::json describeRoute(const orb::ProfileRoute& route, std::string& text);

// Octets as lower-case hex digits, two each, shared by all of ior decode.
std::string hexOctets(const std::vector<uint8_t>& octets);

}  // namespace quorvel::naming::cli
