// A CosNaming Name: a sequence of shared name components.
#pragma once

#include "naming/types/nm_name_component.hpp"
#include "naming/types/nm_sequence.hpp"
#include "naming/types/nm_sequence_slots.hpp"

namespace quorvel::naming {

struct NmNameComponentSeqTraits : NmObjectSlots<c_NmNameComponent> {
    static void readInto(Element& slot, orb::OrbStream& in, NmDecodeArena& arena, size_t left);
    static constexpr const char* kLengthLabel = "NmNameComponentSeq.Length.Let";
    static constexpr const char* kItemGetLabel = "NmNameComponentSeq.Item.Get";
    static constexpr const char* kItemSetLabel = "NmNameComponentSeq.Item.Set";
    static constexpr const char* kReadLabel = "NmNameComponentSeq.read";
    static constexpr const char* kWriteLabel = "NmNameComponentSeq.write";
    // Two strings, each a length and its terminating zero.
    static constexpr size_t kMinWireSize = 10;
};

extern template class c_NmSequence<NmNameComponentSeqTraits>;

class c_NmNameComponentSeq final : public c_NmSequence<NmNameComponentSeqTraits> {};

}  // namespace quorvel::naming
