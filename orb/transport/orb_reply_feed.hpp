// The rest of a fragmented reply, pulled from its connection as the reply
// stream needs it, under the call's deadline and the message cap. The reply
// for the call adopts the connection's lease and holds it until the reply
// has all come; a reply left before its end closes the connection, as the
// rest of it would still come.
#pragma once

#include "orb/base/orb_deadline.hpp"
#include "orb/cdr/orb_stream.hpp"
#include "orb/transport/giop_assembler.hpp"
#include "orb/transport/orb_connection_pool.hpp"

#include <memory>

namespace quorvel::orb {

class ReplyFeed : public OrbStreamSource {
public:
    // connection is leased by the caller until adopt.
    ReplyFeed(Connection& connection, std::unique_ptr<GiopAssembler> assembler, Deadline deadline);
    ~ReplyFeed() override;
    ReplyFeed(const ReplyFeed&) = delete;
    ReplyFeed& operator=(const ReplyFeed&) = delete;

    // Takes over the lease of the connection, ending it once the reply is
    // whole (at once when it is already).
    void adopt(ConnectionLease lease);

    bool pull(OrbStream& stream) override;
    size_t mostStillToCome() const override { return assembler_->uncharged(); }

private:
    Connection& connection_;
    ConnectionLease lease_;
    std::unique_ptr<GiopAssembler> assembler_;
    const Deadline deadline_;
};

}  // namespace quorvel::orb
