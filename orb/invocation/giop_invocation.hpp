// One call on the wire: leases a connection, sends the request, waits for
// its reply, and follows forwards, addressing-mode requests and closed
// connections until a reply with a final status is there. The deadline
// comes from the call it runs for, the retry limits from RetryRules.
#pragma once

#include "orb/cdr/orb_stream.hpp"
#include "orb/giop/giop_message.hpp"
#include "orb/invocation/orb_call.hpp"
#include "orb/invocation/orb_object_target.hpp"
#include "orb/invocation/orb_retry_rules.hpp"
#include "orb/invocation/orb_runtime.hpp"
#include "orb/transport/orb_connection_pool.hpp"

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace quorvel::orb {

class GiopInvocation {
public:
    // Final outcome: NO_EXCEPTION, USER_EXCEPTION or SYSTEM_EXCEPTION, with
    // the reply stream standing at the body.
    struct Outcome {
        uint32_t status = 0;
        OrbStream reply;
    };

    GiopInvocation(OrbRuntime& runtime, const OrbSettings& settings, ObjectTarget& target,
                   const std::string& operation, const OrbStream& args, const OrbCall& call);

    Outcome run();

private:
    struct Attempt {
        ConnectionLease connection;
        TargetAddress address;
    };

    // The first address of target that gives a connection; none when every
    // one failed, error then holding the last failure.
    // With fresh true only new connections are taken.
    std::optional<Attempt> connect(const InvocationTarget& target, bool fresh,
                                   std::exception_ptr& error);
    giop::RequestMessage messageFor(const InvocationTarget& target, Attempt& attempt);
    // A reply to this call: its header, and the stream standing at its body.
    struct Reply {
        giop::ReplyHeader header;
        OrbStream body;
        CharCodeSet charCodeSet;  // of the connection it came on
    };

    // Sends the request and waits for its reply; none when the server did
    // not take it: it closed the connection before replying, or a reused
    // connection turned out dead before any octet of a reply came. A reply
    // still arriving takes the connection's lease with it.
    std::optional<Reply> exchange(ConnectionLease& connection, const giop::RequestMessage& message);
    void logReply(const std::string& endpoint, const giop::RequestMessage& message,
                  uint32_t status) const;

    OrbRuntime& runtime_;
    const OrbSettings& settings_;
    ObjectTarget& target_;
    const std::string& operation_;
    const OrbStream& args_;
    const OrbCall& call_;
    RetryRules retries_;
    int16_t addressing_ = giop::kKeyAddr;
};

}  // namespace quorvel::orb
