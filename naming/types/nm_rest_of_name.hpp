// The rest_of_name member of NotFound and CannotProceed.
#pragma once

#include <memory>

class OrbStream;
class c_NmNameComponentSeq;

// A new sequence, read unbounded.
std::shared_ptr<c_NmNameComponentSeq> nmReadRestOfName(OrbStream& in);
// Raises BAD_PARAM when there is no sequence to write.
void nmWriteRestOfName(OrbStream& out, const std::shared_ptr<c_NmNameComponentSeq>& name);
