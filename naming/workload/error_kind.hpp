// The kind of a failed call, as a load report counts it: the exception's
// name, with the minor code for a system exception ("TRANSIENT minor
// 0x4F4D0002", "NotFound"), so that one server's failures can be told
// apart from another's.
#pragma once

#include <string>

namespace quorvel::naming::workload {

// The kind of the error being handled. Call it in a catch block.
std::string pendingErrorKind();

// "TRANSIENT" of "IDL:omg.org/CORBA/TRANSIENT:1.0", "NotFound" of
// "IDL:omg.org/CosNaming/NamingContext/NotFound:1.0"; the id itself when
// it has no such form.
std::string exceptionNameOf(const std::string& repositoryId);

}  // namespace quorvel::naming::workload
