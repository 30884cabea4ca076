// The octets of a plain IIOP connection: straight system calls on the
// connected socket, the fewest the data allows. A write goes out in one
// send; a read blocks for at most a slice of time (the socket's receive
// timeout) while the deadline is far, and near it readiness is awaited
// with the exact time left.
#pragma once

#include "orb/transport/orb_byte_channel.hpp"

#include <asio.hpp>

#include <string>

namespace quorvel::orb {

// COMM_FAILURE (kConnectionLost, completed MAYBE): "the connection to
// <endpoint> was closed by the peer" for an end of file, a reset or a
// broken pipe, else "... failed: <reason>".
[[noreturn]] void raiseConnectionBroken(const std::string& endpointText,
                                        const asio::error_code& error);

class PlainChannel final : public ByteChannel {
public:
    // socket: connected, outlives the channel; made blocking with its
    // receive slice. endpointText: for texts.
    PlainChannel(asio::ip::tcp::socket& socket, std::string endpointText);

    void writeAll(const uint8_t* data, size_t count, const Deadline& deadline) override;
    size_t readSome(uint8_t* data, size_t capacity, const Deadline& deadline) override;
    bool peerClosed() override;
    void close() override;

private:
    // Waits until the socket is ready for events or the deadline passes
    // (TIMEOUT).
    void awaitReady(short events, const Deadline& deadline);
    [[noreturn]] void failTimedOut(const Deadline& deadline);
    [[noreturn]] void failBroken(const asio::error_code& error);

    asio::ip::tcp::socket& socket_;
    std::string endpointText_;
    bool blockingSlice_ = false;  // the socket's receive timeout is set
};

}  // namespace quorvel::orb
