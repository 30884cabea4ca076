// The naming user exceptions that a reply body may hold, made by their
// repository id, for the targets that decode them.
#pragma once

#include "orb/base/orb_interfaces.hpp"
#include "orb/cdr/orb_stream.hpp"

#include <memory>
#include <string>

namespace quorvel::fuzz {

// The exception whose members stand in members, behind the repository id
// id. None when id names no naming exception, or when reading it would
// touch the network: CannotProceed narrows its context reference, which
// asks the object unless the reference is nil or names exactly the
// NamingContext type.
std::shared_ptr<orb::cOrbException> namingException(const std::string& id,
                                                    const orb::OrbStream& members);

}  // namespace quorvel::fuzz
