#include "naming/types/nm_rest_of_name.hpp"

#include "naming/types/nm_decode_arena.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "orb/base/orb_system_exception.hpp"

namespace quorvel::naming {

std::shared_ptr<c_NmNameComponentSeq> nmReadRestOfName(orb::OrbStream& in) {
    NmDecodeArena arena;
    auto name = arena.name();
    name->readMe(in, 0, arena);
    return name;
}

void nmWriteRestOfName(orb::OrbStream& out, const std::shared_ptr<c_NmNameComponentSeq>& name) {
    if (!name) {
        throwSystemException(orb::SystemExceptionKind::BAD_PARAM, 0, orb::CompletionStatus::No,
                             "rest_of_name holds no name");
    }
    name->writeMe(out, 0);
}

}  // namespace quorvel::naming
