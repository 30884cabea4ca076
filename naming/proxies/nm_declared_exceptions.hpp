// The naming user exceptions as operation tables list them.
#pragma once

#include "naming/proxies/nm_invocation.hpp"

namespace quorvel::naming {

namespace NmDeclared {
extern const NmDeclaredException kNotFound;
extern const NmDeclaredException kCannotProceed;
extern const NmDeclaredException kInvalidName;
extern const NmDeclaredException kAlreadyBound;
extern const NmDeclaredException kNotEmpty;
extern const NmDeclaredException kInvalidAddress;
}  // namespace NmDeclared

}  // namespace quorvel::naming
