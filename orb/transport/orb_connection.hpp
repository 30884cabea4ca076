// A TCP connection to one IIOP endpoint, with a deadline on every step.
// A connection is used by one call at a time (the pool leases it), so it
// holds no lock of its own.
#pragma once

#include "orb/base/orb_deadline.hpp"
#include "orb/cdr/orb_stream.hpp"
#include "orb/giop/giop_message.hpp"
#include "orb/giop/orb_ior.hpp"
#include "orb/transport/giop_assembler.hpp"

#include <asio.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::orb {

// "host:port" for messages and the log, the host shown as wire text and
// bracketed when IPv6.
std::string endpointTextOf(const IiopEndpoint& endpoint);

// Sending and receiving take the fewest system calls the data allows: the
// whole message in one send, and one receive of what is there into the
// connection's buffer, which messages are then parsed from. A receive
// blocks for at most a slice of time while the deadline is far; near it,
// readiness is awaited with the exact time left.
class Connection {
public:
    // Of the look before reuse (lastReceived), which is about the real
    // socket; deadlines fall on the clock they carry.
    using Clock = std::chrono::steady_clock;

    explicit Connection(IiopEndpoint endpoint);
    ~Connection();

    // Looks the host up (lookUpHost) and connects. A refused connection, a
    // host that does not resolve or the deadline passing raise TRANSIENT.
    void connect(const Deadline& deadline);
    // Past the deadline: TIMEOUT; a broken connection: COMM_FAILURE. Either
    // way the connection is closed.
    void send(const std::vector<uint8_t>& message, const Deadline& deadline);
    // The next message; of a fragmented reply only as much as takeHead
    // gives, the rest coming through receiveMore. None when unanswered is
    // true and the peer closed (or reset) the connection before sending
    // any octet: the connection is then closed.
    std::optional<ReceivedMessage> receiveHead(GiopAssembler& assembler, const Deadline& deadline,
                                               bool unanswered);
    // Feeds what comes next of the message that assembler holds, fragment
    // data going to the end of bytes (whose first octet stands at offset).
    // A CloseConnection or MessageError in place of a fragment raises
    // COMM_FAILURE (completed MAYBE).
    void receiveMore(GiopAssembler& assembler, std::vector<uint8_t>& bytes, size_t offset,
                     const Deadline& deadline);
    void close();
    // A look without waiting: true when the peer has closed the connection
    // or it failed. Pending octets count as alive.
    bool peerClosed();
    // When octets last came in (a new connection: when it was made).
    Clock::time_point lastReceived() const { return lastReceived_; }

    bool isOpen() const { return socket_.is_open(); }
    const IiopEndpoint& endpoint() const { return endpoint_; }
    // "host:port" for messages and the log, the host shown as wire text.
    const std::string& endpointText() const { return endpointText_; }
    // Request ids increase per connection, from 1.
    uint32_t nextRequestId() { return ++lastRequestId_; }
    // True once a request went out before the current one: the connection
    // is a reused one, whose peer may have gone since.
    bool reused() const { return lastRequestId_ > 1; }
    // The char code set fixed by the first request on this connection.
    std::optional<CharCodeSet> charCodeSet;
    // The most that one received message may cost (see GiopAssembler).
    size_t maxMessageSize = giop::kDefaultMaxMessageSize;

private:
    // Runs the io_context until done or the deadline; false on timeout.
    bool runUntil(const bool& done, const Deadline& deadline);
    // Receives what the socket has (at least one octet) into in_; false
    // when the peer closed or reset the connection instead.
    bool readSome(const Deadline& deadline);
    // Waits until the socket is ready for events or the deadline passes
    // (TIMEOUT).
    void awaitReady(short events, const Deadline& deadline);
    bool octetsPending() const { return inStart_ < inEnd_; }
    // A CloseConnection or MessageError in place of a fragment of the
    // reply: COMM_FAILURE, completed MAYBE.
    void failIfInterrupted(const GiopAssembler& assembler) const;
    [[noreturn]] void failTimedOut(const Deadline& deadline);
    [[noreturn]] void failBroken(const asio::error_code& error);

    // Its own, for resolving and connecting: calls on other threads
    // connect at the same time without sharing an event loop.
    asio::io_context io_;
    IiopEndpoint endpoint_;
    std::string endpointText_;
    asio::ip::tcp::socket socket_;
    uint32_t lastRequestId_ = 0;
    Clock::time_point lastReceived_ = Clock::now();
    bool blockingSlice_ = false;  // the socket's receive timeout is set
    // Received octets not yet taken: in_[inStart_, inEnd_). They may begin
    // the next message.
    std::vector<uint8_t> in_;
    size_t inStart_ = 0;
    size_t inEnd_ = 0;
};

}  // namespace quorvel::orb
