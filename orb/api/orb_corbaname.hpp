// A corbaname URL turned into the object bound under its name: resolved at
// once, by "resolve_str" on the URL's naming context, as one call under the
// ORB's deadline (or under an outer call's, when one is under way).
#pragma once

#include "orb/api/orb_url.hpp"

#include <memory>

namespace quorvel::orb {

class OrbCore;
class OrbObjectRef;
class OrbRuntime;

// A URL without a name gives the naming context itself, without contacting
// it; a name bound to a nil reference gives no object (nullptr). A user
// exception of the naming context (NotFound, CannotProceed, InvalidName)
// is raised as a user exception with its repository id; transport errors
// and system exceptions as they came.
std::shared_ptr<OrbObjectRef> resolveCorbaname(const std::shared_ptr<OrbCore>& core,
                                               const std::shared_ptr<OrbRuntime>& runtime,
                                               CorbanameUrl url);

}  // namespace quorvel::orb
