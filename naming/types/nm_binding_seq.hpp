// A CosNaming BindingList: a sequence of shared bindings.
#pragma once

#include "naming/types/nm_binding.hpp"
#include "naming/types/nm_sequence.hpp"
#include "naming/types/nm_sequence_slots.hpp"

namespace quorvel::naming {

struct NmBindingSeqTraits : NmObjectSlots<c_NmBinding> {
    static void readInto(Element& slot, orb::OrbStream& in, NmDecodeArena& arena, size_t left);
    static constexpr const char* kLengthLabel = "NmBindingSeq.Length.Let";
    static constexpr const char* kItemGetLabel = "NmBindingSeq.Item.Get";
    static constexpr const char* kItemSetLabel = "NmBindingSeq.Item.Set";
    static constexpr const char* kReadLabel = "NmBindingSeq.read";
    static constexpr const char* kWriteLabel = "NmBindingSeq.write";
    // A name's component count and the binding type.
    static constexpr size_t kMinWireSize = 8;
};

extern template class c_NmSequence<NmBindingSeqTraits>;

class c_NmBindingSeq final : public c_NmSequence<NmBindingSeqTraits> {};

}  // namespace quorvel::naming
