#include "naming/types/nm_binding.hpp"

#include "naming/types/nm_decode_arena.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "naming/types/nm_repository_ids.hpp"
#include "orb/base/orb_globals.hpp"
#include "orb/base/orb_system_exception.hpp"
#include "orb/cdr/orb_stream.hpp"

namespace quorvel::naming {

std::string c_NmBinding::getTypeId() const { return NmRepositoryId::kBinding; }

void c_NmBinding::readMe(orb::OrbStream& in) {
    NmDecodeArena arena;
    readMe(in, arena);
}

void c_NmBinding::readMe(orb::OrbStream& in, NmDecodeArena& arena) {
    try {
        binding_name = arena.name();
        binding_name->readMe(in, 0, arena);
        binding_type = in.readULong();
    } catch (...) {
        orb::OrbGlobals::instance().reraise("Binding.read", "");
    }
}

void c_NmBinding::writeMe(orb::OrbStream& out) const {
    try {
        if (!binding_name) {
            throwSystemException(orb::SystemExceptionKind::BAD_PARAM, 0, orb::CompletionStatus::No,
                                 "the binding has no binding_name");
        }
        binding_name->writeMe(out, 0);
        out.writeULong(binding_type);
    } catch (...) {
        orb::OrbGlobals::instance().reraise("Binding.write", "");
    }
}

}  // namespace quorvel::naming
