// References that a run binds but never calls: IIOP 1.2 to a port nobody
// listens on, on loopback, so that a call on one would be refused at once.
// The checks and the load's scratch bindings make theirs here.
#pragma once

#include <memory>
#include <string>

namespace quorvel::orb {
class OrbCore;
class cOrbObject;
}  // namespace quorvel::orb

namespace quorvel::naming::harness {

// A reference of typeId with object key key at 127.0.0.1 port 1.
std::shared_ptr<orb::cOrbObject> unreachableObject(orb::OrbCore& core, const std::string& typeId,
                                                   const std::string& key);

}  // namespace quorvel::naming::harness
