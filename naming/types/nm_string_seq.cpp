#include "naming/types/nm_string_seq.hpp"

#include "naming/types/nm_sequence_impl.hpp"

namespace quorvel::naming {

template class c_NmSequence<NmStringSeqTraits>;

}  // namespace quorvel::naming
