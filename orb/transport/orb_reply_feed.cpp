#include "orb/transport/orb_reply_feed.hpp"

namespace quorvel::orb {

ReplyFeed::ReplyFeed(Connection& connection, std::unique_ptr<GiopAssembler> assembler,
                     Deadline deadline)
    : connection_(connection), assembler_(std::move(assembler)), deadline_(std::move(deadline)) {}

ReplyFeed::~ReplyFeed() {
    // Closed before the lease ends, so that no other call takes it with
    // the rest of this reply still to come.
    if (!assembler_->done()) connection_.close();
}

void ReplyFeed::adopt(ConnectionLease lease) {
    if (assembler_->done()) return;
    lease_ = std::move(lease);
    lease_.holdWhileStreaming();
}

bool ReplyFeed::pull(OrbStream& stream) {
    connection_.receiveMore(*assembler_, bytesOf(stream), droppedOf(stream), deadline_);
    for (const auto& [start, base] : assembler_->takeSegments()) {
        stream.addAlignmentSegment(start, base);
    }
    const bool more = !assembler_->done();
    if (!more) lease_.release();  // the reply is whole: the connection is free
    return more;
}

}  // namespace quorvel::orb
