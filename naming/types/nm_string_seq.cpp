#include "nm_string_seq.hpp"

#include "nm_sequence_impl.hpp"

template class c_NmSequence<NmStringSeqTraits>;
