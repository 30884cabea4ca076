// One call on the wire: connects, sends the request, waits for its reply,
// and follows forwards, addressing-mode requests and closed connections
// until a reply with a final status is there. Deadline and retry rules
// come from the call it runs for.
#pragma once

#include "giop_message.hpp"
#include "orb_call.hpp"
#include "orb_connection.hpp"
#include "orb_core.hpp"
#include "orb_object_ref.hpp"
#include "orb_stream.hpp"

#include <exception>
#include <memory>
#include <optional>
#include <string>

class GiopInvocation {
public:
    // Final outcome: NO_EXCEPTION, USER_EXCEPTION or SYSTEM_EXCEPTION, with
    // the reply stream standing at the body.
    struct Outcome {
        uint32_t status = 0;
        OrbStream reply;
    };

    GiopInvocation(OrbObjectRef& target, const std::string& operation, const OrbStream& args,
                   OrbCall& call);

    Outcome run();

private:
    struct Attempt {
        std::shared_ptr<Connection> connection;
        TargetAddress address;
    };

    // The first address of target that accepts a connection; none when
    // every one failed, error then holding the last failure.
    std::optional<Attempt> connect(const InvocationTarget& target, std::exception_ptr& error);
    giop::RequestMessage messageFor(const InvocationTarget& target, const Attempt& attempt);
    // A reply to this call: its header, and the stream standing at its body.
    struct Reply {
        giop::ReplyHeader header;
        OrbStream body;
    };

    // Sends the request and waits for its reply; none when the server did
    // not take it: it closed the connection before replying, or a reused
    // connection turned out dead before any octet of a reply came.
    std::optional<Reply> exchange(const std::shared_ptr<Connection>& connection,
                                  const giop::RequestMessage& message);
    void logReply(const Connection& connection, const giop::RequestMessage& message,
                  uint32_t status) const;

    OrbObjectRef& target_;
    const std::string& operation_;
    const OrbStream& args_;
    OrbCall& call_;
    std::shared_ptr<OrbCore> core_;
    OrbSettings settings_;
    int16_t addressing_ = giop::kKeyAddr;
};
