// Checks that hold for every object reference the ORB accepted, whatever
// the text or the peer held: the offline parts of it decode without error,
// and it survives its round trips (CDR, "IOR:" text, corbaloc).
#pragma once

#include "orb/api/orb_url.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/giop/orb_ior.hpp"

#include <memory>

namespace quorvel::fuzz {

bool sameIor(const orb::Ior& a, const orb::Ior& b);
bool sameCorbaloc(const orb::CorbalocUrl& a, const orb::CorbalocUrl& b);

// The IIOP profile and its components, and the CDR and text round trips.
// readWith is the char code set of the stream it came from.
void checkIor(const orb::Ior& ior, orb::CharCodeSet readWith);

// object came from ior (through readObject or an "IOR:" text).
void checkIorObject(const std::shared_ptr<orb::cOrbObject>& object, const orb::Ior& ior);
// object came from a corbaloc URL that parsed as url.
void checkCorbalocObject(const std::shared_ptr<orb::cOrbObject>& object,
                         const orb::CorbalocUrl& url);

// The URL made of the parsed parts parses again to the same parts.
void checkCorbalocRoundTrip(const orb::CorbalocUrl& url);
void checkCorbanameRoundTrip(const orb::CorbanameUrl& url);

}  // namespace quorvel::fuzz
