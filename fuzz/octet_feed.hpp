// The octets a peer sent on a connection, read message by message and
// assembled as Connection::receive assembles them from the socket
// (fragments appended, each with its alignment base), so that the reply
// path can be fuzzed without a socket.
#pragma once

#include "orb_connection.hpp"

#include <cstddef>
#include <cstdint>

namespace fuzz {

class OctetFeed {
public:
    OctetFeed(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // The next message, fragments joined. The octets ending first is the
    // peer closing the connection: COMM_FAILURE.
    ReceivedMessage receive();

private:
    ReceivedMessage readOneMessage();
    const uint8_t* take(size_t count);

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace fuzz
