#include "nm_binding_seq.hpp"

#include "nm_name_component_seq.hpp"
#include "nm_sequence_impl.hpp"

template class c_NmSequence<NmBindingSeqTraits>;
