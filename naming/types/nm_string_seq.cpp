#include "naming/types/nm_string_seq.hpp"

#include "naming/types/nm_sequence_impl.hpp"

template class c_NmSequence<NmStringSeqTraits>;
