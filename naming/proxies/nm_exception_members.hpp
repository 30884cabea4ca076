// What a CosNaming user exception carries besides its name, in words:
// NotFound's reason and rest of name, CannotProceed's rest of name. The
// exception's description names only its type, so the CLI's error line
// and the console's error box add this text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace quorvel::orb {
class cOrbException;
}  // namespace quorvel::orb

namespace quorvel::naming {

class c_NmNameComponentSeq;

// The reason of NotFound: "missing node", "not context", "not object",
// else "reason N".
std::string notFoundReasonText(int32_t why);
// A rest of name as a stringified name; "" for none.
std::string restOfNameText(const std::shared_ptr<c_NmNameComponentSeq>& name);
// "missing node, rest of name \"a/b\"" for NotFound, "rest of name \"a/b\""
// for CannotProceed, "" for an exception without members.
std::string exceptionMembersText(const orb::cOrbException& exception);

}  // namespace quorvel::naming
