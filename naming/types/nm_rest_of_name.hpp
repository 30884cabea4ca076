// The rest_of_name member of NotFound and CannotProceed.
#pragma once

#include <memory>

namespace quorvel::orb {
class OrbStream;
}  // namespace quorvel::orb

namespace quorvel::naming {

class c_NmNameComponentSeq;

// A new sequence, read unbounded.
std::shared_ptr<c_NmNameComponentSeq> nmReadRestOfName(orb::OrbStream& in);
// Raises BAD_PARAM when there is no sequence to write.
void nmWriteRestOfName(orb::OrbStream& out, const std::shared_ptr<c_NmNameComponentSeq>& name);

}  // namespace quorvel::naming
