// One remote call: the argument stream, the invocation over GIOP and the
// reply stream. The request owns its call (deadline and retry rules): it is
// under way from invoke until the request is destroyed, so decoding the
// reply, and every request made meanwhile on this thread, runs under its
// deadline. A request is used on one thread.
#pragma once

#include "orb_call.hpp"
#include "orb_stream.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class OrbObjectRef;

class OrbRequest {
public:
    OrbRequest(std::shared_ptr<OrbObjectRef> target, std::string operation,
               CharCodeSet codeSet);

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
    std::shared_ptr<OrbObjectRef> target_;
    std::string operation_;
    OrbStream args_;
    std::optional<OrbStream> reply_;
    std::unique_ptr<OrbCall> call_;
};
