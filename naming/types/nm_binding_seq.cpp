#include "naming/types/nm_binding_seq.hpp"

#include "naming/types/nm_decode_arena.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "naming/types/nm_sequence_impl.hpp"

namespace quorvel::naming {

void NmBindingSeqTraits::readInto(Element& slot, orb::OrbStream& in, NmDecodeArena& arena,
                                  size_t left) {
    slot = arena.binding(left);
    slot->readMe(in, arena);
}

template class c_NmSequence<NmBindingSeqTraits>;

}  // namespace quorvel::naming
