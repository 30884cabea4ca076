#include "naming/types/nm_name_component_seq.hpp"

#include "naming/types/nm_decode_arena.hpp"
#include "naming/types/nm_sequence_impl.hpp"

namespace quorvel::naming {

void NmNameComponentSeqTraits::readInto(Element& slot, orb::OrbStream& in, NmDecodeArena& arena,
                                        size_t left) {
    slot = arena.component(left);
    slot->readMe(in);
}

template class c_NmSequence<NmNameComponentSeqTraits>;

}  // namespace quorvel::naming
