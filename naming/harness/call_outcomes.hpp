// How a check or load run calls the server and says what came back: the
// user or system exception a call raised, a reference's identity (type id
// and object key), and errors as one line of a detail.
#pragma once

#include "orb/base/orb_error.hpp"
#include "orb/base/orb_system_exception.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorvel::naming {
class c_NmContext;
}  // namespace quorvel::naming
namespace quorvel::orb {
class cOrbException;
class cOrbObject;
}  // namespace quorvel::orb

namespace quorvel::naming::harness {

// The user exception f raised; nullptr when it returned. Anything else it
// raises goes on.
template <class F>
std::shared_ptr<orb::cOrbException> userExceptionOf(F&& f) {
    try {
        f();
    } catch (const orb::OrbUserException& e) {
        return e.exception();
    }
    return nullptr;
}

// The system exception f raised; none when it returned. Anything else it
// raises goes on.
template <class F>
std::optional<orb::OrbSystemException> systemExceptionOf(F&& f) {
    try {
        f();
    } catch (const orb::OrbSystemException& e) {
        return e;
    }
    return std::nullopt;
}

bool isException(const std::shared_ptr<orb::cOrbException>& raised, const char* repositoryId);

// "a normal reply", or the exception: its short name, and for NotFound its
// reason and rest_of_name ("NotFound why=missing_node rest_of_name=b/c").
std::string replyText(const std::shared_ptr<orb::cOrbException>& raised);
// "a normal reply", or the system exception's kind and minor code.
std::string replyText(const std::optional<orb::OrbSystemException>& raised);
// The error being handled, in one line. Call it in a catch block.
std::string currentErrorText();

// What became of call: "a normal reply" (kNormalReply), the user or
// system exception as replyText says it, or the error in one line. For a
// caller on a thread of its own, where nothing may escape.
inline constexpr const char* kNormalReply = "a normal reply";
std::string callOutcome(const std::function<void()>& call);

// "missing_node", "not_context", "not_object", or the number received.
std::string notFoundReason(int32_t why);

// What the checks compare of a reference: its type id and object key.
struct ReferenceIdentity {
    bool nil = true;
    std::string typeId;
    std::string key;  // octets, URL-escaped where not printable
    bool operator==(const ReferenceIdentity&) const = default;
};
ReferenceIdentity identityOf(const std::shared_ptr<orb::cOrbObject>& object);
// "nil", or "<type id> key <key>".
std::string shown(const ReferenceIdentity& identity);

}  // namespace quorvel::naming::harness
