// GIOP messages built from the octets of a connection, without the
// connection: header checks, reassembly of fragmented replies and the size
// cap. The connection feeds it what it receives; tests and fuzzers feed it
// octets from memory. A fragmented reply may also be handed out as it
// arrives: its first message at once, the data of later fragments appended
// to the stream that decodes it.
#pragma once

#include "orb/cdr/orb_stream.hpp"
#include "orb/giop/giop_message.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::orb {

// One received GIOP message; a fragmented one is reassembled.
struct ReceivedMessage {
    giop::MessageHeader header;
    std::vector<uint8_t> bytes;  // header included
    // Where fragment data starts to align differently: (offset in bytes,
    // alignment base), in increasing offset. Fragments whose data keeps the
    // alignment of what came before add nothing.
    std::vector<std::pair<size_t, size_t>> segments;
    // A CloseConnection or MessageError that came part-way through a
    // fragmented reply: the server had begun to answer.
    bool interruptsReply = false;

    // A reading stream positioned behind the GIOP header; the octets move
    // into it.
    OrbStream stream() &&;
    // The request id that opens a GIOP 1.2 reply or fragment header.
    uint32_t leadingRequestId() const;
};

class GiopAssembler {
public:
    // What each fragment costs against the cap beyond its octets: the
    // bookkeeping a fragment may need, so that fragments without data
    // cannot grow without limit.
    static constexpr size_t kFragmentOverhead = 16;

    // maxMessageSize: the most that one message may cost, every fragment
    // counted with its header and kFragmentOverhead. peer names the sender
    // in error descriptions.
    GiopAssembler(size_t maxMessageSize, std::string peer);

    // Takes octets from data up to the end of the message being assembled
    // and returns how many it took; the rest belongs to the next message.
    // Raises MARSHAL (completed MAYBE) for octets that are not GIOP, a
    // message past the cap, or fragments that do not belong to the reply.
    size_t feed(const uint8_t* data, size_t size);

    // A whole message is there; take() hands it out and starts afresh.
    bool done() const { return phase_ == Phase::Done; }
    ReceivedMessage take();
    // Some octets of a message have arrived.
    bool started() const { return phase_ != Phase::Header || headerGot_ > 0 || headTaken_; }

    // Decoding while a fragmented reply arrives. headReady(): the message
    // is done, or the first message of a fragmented reply is complete;
    // takeHead() then hands out what has come so far (all of it when
    // done()). Later octets go to feedMore, which appends fragment data to
    // bytes (the handed-out message's, wherever they now are) and notes
    // where alignment changes for takeSegments(). A CloseConnection or
    // MessageError in place of a fragment ends the message: done(), and
    // take() gives that message with interruptsReply set.
    bool headReady() const { return phase_ == Phase::Done || (headComplete_ && !headTaken_); }
    ReceivedMessage takeHead();
    // takeHead handed out part of a reply whose fragments still come.
    bool receiving() const { return headTaken_; }
    // bytes[0] stands at position offset of the message.
    size_t feedMore(std::vector<uint8_t>& bytes, size_t offset, const uint8_t* data, size_t size);
    std::vector<std::pair<size_t, size_t>> takeSegments();
    // Once done(): the CloseConnection or MessageError that came in place
    // of a fragment, else null.
    const giop::MessageHeader* interruption() const {
        return phase_ == Phase::Done && message_.interruptsReply ? &message_.header : nullptr;
    }
    // What the message may still cost under the cap.
    size_t uncharged() const { return maxMessageSize_ - cost_; }

private:
    enum class Phase { Header, FragmentId, Data, Done };

    // octets: the 12 header octets, in the caller's data or in header_.
    void headerComplete(const uint8_t* octets);
    void startMessage(const giop::MessageHeader& header, const uint8_t* octets);
    void fragmentHeader(const giop::MessageHeader& header, const uint8_t* octets);
    // Whole Fragments of the reply at the start of data; gives the octets taken.
    size_t wholeFragments(const uint8_t* data, size_t size);
    void noteDataStart(size_t dataStart, size_t dataSize);
    void startData(size_t dataStart);
    void dataComplete();
    void charge(size_t octets);
    // Where data octets go: the message's own bytes, or, for the
    // fragments of a reply already handed out, the caller's.
    std::vector<uint8_t>& out() {
        return sink_ != nullptr && inFragment_ ? *sink_ : message_.bytes;
    }
    [[noreturn]] void fail(uint32_t minor, const std::string& what) const;

    size_t maxMessageSize_;
    std::string peer_;
    Phase phase_ = Phase::Header;
    std::array<uint8_t, giop::kHeaderSize> header_{};
    size_t headerGot_ = 0;
    std::array<uint8_t, 4> id_{};
    size_t idGot_ = 0;
    size_t dataLeft_ = 0;
    size_t cost_ = 0;
    bool inFragment_ = false;  // the current message is a Fragment of message_
    bool moreFragments_ = false;
    giop::MessageHeader current_;  // header of the message now arriving
    uint32_t requestId_ = 0;       // of a fragmented GIOP 1.2 reply
    size_t alignmentBase_ = 0;     // of the data now arriving
    bool headComplete_ = false;    // the first message's data is all there
    bool headTaken_ = false;
    std::vector<uint8_t>* sink_ = nullptr;  // during feedMore
    size_t sinkOffset_ = 0;
    ReceivedMessage message_;
};

}  // namespace quorvel::orb
