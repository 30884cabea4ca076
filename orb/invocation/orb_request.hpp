// One remote call: the argument stream, the invocation over GIOP and the
// reply stream. invoke runs as a call of its own (nested in the caller's,
// see OrbCall); the reply keeps that call's deadline while it is read. A
// request is used by one thread at a time; different requests to the same
// object may run on many threads at once.
#pragma once

#include "orb/cdr/orb_stream.hpp"
#include "orb/invocation/orb_object_target.hpp"
#include "orb/invocation/orb_runtime.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quorvel::orb {

class OrbCore;

class OrbRequest {
public:
    // core is the ORB that references read from the reply belong to.
    OrbRequest(std::shared_ptr<OrbCore> core, std::shared_ptr<OrbRuntime> runtime,
               std::shared_ptr<ObjectTarget> target, std::string operation, CharCodeSet codeSet);

    // The body of the request; written before invoke.
    OrbStream& argStream();
    // The body of the reply; valid after invoke has returned.
    OrbStream& replyStream();

    // Sends the request and returns once the reply is there. With
    // userExceptions true it returns true when the reply holds a user
    // exception, the reply stream then standing at its repository id; with
    // false such a reply raises UNKNOWN naming the id. System exceptions and
    // transport failures raise.
    bool invoke(bool userExceptions);

    const std::string& operation() const { return operation_; }

private:
    std::shared_ptr<OrbCore> core_;
    std::shared_ptr<OrbRuntime> runtime_;
    std::shared_ptr<ObjectTarget> target_;
    std::string operation_;
    OrbStream args_;
    std::optional<OrbStream> reply_;
};

}  // namespace quorvel::orb
