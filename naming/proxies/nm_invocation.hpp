// The one way every remote operation of the proxies runs: create the
// request, write the arguments, invoke, turn a user-exception reply into
// the typed exception, read the results, and label any failure.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace quorvel::orb {
class OrbObjectRef;
class OrbStream;
class cOrbException;
}  // namespace quorvel::orb

namespace quorvel::naming {

class c_NmNameComponentSeq;

// A user exception an operation declares: its repository id and how to
// make the object that reads its members.
struct NmDeclaredException {
    const char* repositoryId;
    std::shared_ptr<orb::cOrbException> (*create)();
};

// One row of an interface's operation table.
struct NmOperation {
    const char* wireName;
    // The method's name, added to the source of every failure.
    const char* label;
    // In the order replies are tested against them. None: invoke expects
    // no user exception.
    std::vector<const NmDeclaredException*> raises;
};

using NmStreamStep = std::function<void(orb::OrbStream&)>;

// writeArguments gets the argument stream, readResults the reply stream of
// a normal reply; either may be empty, and then that stream is not asked
// for. An id that matches no declared exception raises UNKNOWN.
void nmInvoke(const std::shared_ptr<orb::OrbObjectRef>& target, const NmOperation& operation,
              const NmStreamStep& writeArguments, const NmStreamStep& readResults);

// A Name argument, written unbounded.
void nmWriteName(orb::OrbStream& out, const std::shared_ptr<c_NmNameComponentSeq>& name);

}  // namespace quorvel::naming
