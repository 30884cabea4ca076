#include "naming/types/nm_rest_of_name.hpp"

#include "naming/types/nm_decode_arena.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "orb/base/orb_system_exception.hpp"

std::shared_ptr<c_NmNameComponentSeq> nmReadRestOfName(OrbStream& in) {
    NmDecodeArena arena;
    auto name = arena.name();
    name->readMe(in, 0, arena);
    return name;
}

void nmWriteRestOfName(OrbStream& out, const std::shared_ptr<c_NmNameComponentSeq>& name) {
    if (!name) {
        throwSystemException(SystemExceptionKind::BAD_PARAM, 0, CompletionStatus::No,
                             "rest_of_name holds no name");
    }
    name->writeMe(out, 0);
}
