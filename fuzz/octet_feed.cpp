#include "fuzz/octet_feed.hpp"

#include "fuzz/fuzz_support.hpp"
#include "orb/base/orb_system_exception.hpp"

#include <algorithm>

namespace quorvel::fuzz {

namespace {

// A CloseConnection or MessageError in place of a fragment, as the
// connection reports it.
void failIfInterrupted(const orb::GiopAssembler& assembler) {
    if (assembler.interruption() == nullptr) return;
    throwSystemException(orb::SystemExceptionKind::COMM_FAILURE, orb::OrbMinor::kConnectionLost,
                         orb::CompletionStatus::Maybe,
                         "the peer gave up part-way through its reply");
}

}  // namespace

size_t OctetFeed::offer() const {
    if (pos_ == size_) {
        throwSystemException(orb::SystemExceptionKind::COMM_FAILURE, orb::OrbMinor::kConnectionLost,
                             orb::CompletionStatus::Maybe, "the peer closed the connection");
    }
    return chunk_ == 0 ? size_ - pos_ : std::min(chunk_, size_ - pos_);
}

void OctetFeed::fed(size_t offered, size_t taken, bool done) {
    check(taken <= offered, "the assembler took more octets than it was given");
    check(taken == offered || done, "the assembler left octets of a message it has not finished");
    pos_ += taken;
}

orb::ReceivedMessage OctetFeed::receive() {
    orb::GiopAssembler assembler(maxMessageSize_, "the fuzzed peer");
    while (!assembler.done()) {
        const size_t offered = offer();
        fed(offered, assembler.feed(data_ + pos_, offered), assembler.done());
    }
    return assembler.take();
}

class OctetFeed::Source : public orb::OrbStreamSource {
public:
    Source(OctetFeed& feed, std::unique_ptr<orb::GiopAssembler> assembler)
        : feed_(feed), assembler_(std::move(assembler)) {}

    bool pull(orb::OrbStream& stream) override {
        const size_t offered = feed_.offer();
        const size_t taken = assembler_->feedMore(bytesOf(stream), droppedOf(stream),
                                                  feed_.data_ + feed_.pos_, offered);
        feed_.fed(offered, taken, assembler_->done());
        for (const auto& [start, base] : assembler_->takeSegments()) {
            stream.addAlignmentSegment(start, base);
        }
        failIfInterrupted(*assembler_);
        return !assembler_->done();
    }
    size_t mostStillToCome() const override { return assembler_->uncharged(); }

private:
    OctetFeed& feed_;
    std::unique_ptr<orb::GiopAssembler> assembler_;
};

orb::OrbStream OctetFeed::receiveStreaming(orb::giop::MessageHeader& header) {
    auto assembler = std::make_unique<orb::GiopAssembler>(maxMessageSize_, "the fuzzed peer");
    while (!assembler->headReady()) {
        const size_t offered = offer();
        fed(offered, assembler->feed(data_ + pos_, offered), assembler->headReady());
    }
    failIfInterrupted(*assembler);
    orb::ReceivedMessage head = assembler->takeHead();
    header = head.header;
    orb::OrbStream stream = std::move(head).stream();
    if (assembler->receiving()) {
        stream.setSource(std::make_unique<Source>(*this, std::move(assembler)));
    }
    return stream;
}

}  // namespace quorvel::fuzz
