// What a CosNaming user exception carries besides its name: NotFound's
// reason and rest of name, CannotProceed's rest of name and context. The
// exception's description names only its type, so the error line and the
// JSON document add these; the words are naming/proxies' (exceptionMembersText),
// shared with the console's error box.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace quorvel::orb {
class OrbUserException;
}  // namespace quorvel::orb

namespace quorvel::naming::tree {

struct ExceptionMembers {
    // " (missing node, rest of name \"a/b\")", or empty for an exception
    // without members.
    std::string text;
    // {"name": "NotFound", "why": "missing node", "rest_of_name": "a/b", ...}
    nlohmann::json json;
};

ExceptionMembers exceptionMembers(const orb::OrbUserException& error);

}  // namespace quorvel::naming::tree
