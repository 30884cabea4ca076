// The octets a peer sent on a connection, handed to the ORB's message
// assembler as the connection hands it what the socket delivers, so that
// the reply path can be fuzzed without a socket.
#pragma once

#include "orb/cdr/orb_stream.hpp"
#include "orb/transport/giop_assembler.hpp"

#include <cstddef>
#include <cstdint>

namespace quorvel::fuzz {

class OctetFeed {
public:
    // Feeds chunk octets at a time (0: all that is left), as a socket may
    // deliver them; maxMessageSize is the assembler's cap.
    OctetFeed(const uint8_t* data, size_t size, size_t chunk, size_t maxMessageSize)
        : data_(data), size_(size), chunk_(chunk), maxMessageSize_(maxMessageSize) {}

    // The next message, fragments joined. The octets ending first is the
    // peer closing the connection: COMM_FAILURE.
    orb::ReceivedMessage receive();
    // The next message as the ORB's connection hands it out: the first
    // message of a fragmented reply at once, the rest pulled by the stream
    // as it reads. header is the first message's.
    orb::OrbStream receiveStreaming(orb::giop::MessageHeader& header);

private:
    class Source;
    // The next chunk of octets; COMM_FAILURE once none are left.
    size_t offer() const;
    void fed(size_t offered, size_t taken, bool done);

    const uint8_t* data_;
    size_t size_;
    size_t chunk_;
    size_t maxMessageSize_;
    size_t pos_ = 0;
};

}  // namespace quorvel::fuzz
