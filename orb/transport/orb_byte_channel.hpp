// The octets of one connection, whatever carries them: the plain TCP
// socket or a TLS session over it. A connection reads and writes GIOP
// through this one path, so that assembling, the look before reuse and the
// deadlines are the same for both. Used by one call at a time.
#pragma once

#include "orb/base/orb_deadline.hpp"

#include <cstddef>
#include <cstdint>

namespace quorvel::orb {

class ByteChannel {
public:
    virtual ~ByteChannel() = default;

    // All count octets, or: the deadline passing raises TIMEOUT (completed
    // MAYBE, "no reply from <endpoint> ..."), a broken connection
    // COMM_FAILURE (completed MAYBE).
    virtual void writeAll(const uint8_t* data, size_t count, const Deadline& deadline) = 0;
    // At least one octet and at most capacity into data; 0 when the peer
    // closed (or reset) the connection. Raises as writeAll.
    virtual size_t readSome(uint8_t* data, size_t capacity, const Deadline& deadline) = 0;
    // A look without waiting: true when the peer has closed the connection
    // or it failed. Octets pending count as alive.
    virtual bool peerClosed() = 0;
    // Ends the channel (for TLS: a close_notify when it can go at once).
    // Calling it twice is harmless.
    virtual void close() = 0;
};

}  // namespace quorvel::orb
