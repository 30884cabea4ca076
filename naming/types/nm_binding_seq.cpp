#include "naming/types/nm_binding_seq.hpp"

#include "naming/types/nm_decode_arena.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "naming/types/nm_sequence_impl.hpp"

void NmBindingSeqTraits::readInto(Element& slot, OrbStream& in, NmDecodeArena& arena,
                                  size_t left) {
    slot = arena.binding(left);
    slot->readMe(in, arena);
}

template class c_NmSequence<NmBindingSeqTraits>;
