// A sequence of strings, held by value.
#pragma once

#include "naming/types/nm_sequence.hpp"
#include "naming/types/nm_sequence_slots.hpp"

namespace quorvel::naming {

struct NmStringSeqTraits : NmStringSlots {
    static constexpr const char* kLengthLabel = "StringSeq.Length.Let";
    static constexpr const char* kItemGetLabel = "StringSeq.Item.Get";
    static constexpr const char* kItemSetLabel = "StringSeq.Item.Let";
    static constexpr const char* kReadLabel = "StringSeq.read";
    static constexpr const char* kWriteLabel = "StringSeq.write";
    // A length and the terminating zero.
    static constexpr size_t kMinWireSize = 5;
};

extern template class c_NmSequence<NmStringSeqTraits>;

class c_StringSeq final : public c_NmSequence<NmStringSeqTraits> {};

}  // namespace quorvel::naming
