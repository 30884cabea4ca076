#include "nm_binding_seq.hpp"

#include "nm_decode_arena.hpp"
#include "nm_name_component_seq.hpp"
#include "nm_sequence_impl.hpp"

void NmBindingSeqTraits::readInto(Element& slot, OrbStream& in, NmDecodeArena& arena,
                                  size_t left) {
    slot = arena.binding(left);
    slot->readMe(in, arena);
}

template class c_NmSequence<NmBindingSeqTraits>;
