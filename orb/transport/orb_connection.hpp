// A connection to one IIOP endpoint, plain TCP or TLS over it, with a
// deadline on every step. Its octets go through one ByteChannel (plain or
// TLS), so the GIOP exchange above it is the same for both. A connection
// is used by one call at a time (the pool leases it), so it holds no lock
// of its own.
#pragma once

#include "orb/base/orb_deadline.hpp"
#include "orb/cdr/orb_stream.hpp"
#include "orb/giop/giop_message.hpp"
#include "orb/giop/orb_ior.hpp"
#include "orb/transport/giop_assembler.hpp"
#include "orb/transport/orb_byte_channel.hpp"
#include "orb/transport/tls_context.hpp"

#include <asio.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::orb {

// Receiving reads what the channel has into the connection's buffer, which
// messages are then parsed from; plain channels take the fewest system
// calls the data allows (PlainChannel).
class Connection {
public:
    // Of the look before reuse (lastReceived), which is about the real
    // socket; deadlines fall on the clock they carry.
    using Clock = std::chrono::steady_clock;

    // tls: the context of a TLS connection; none: plain IIOP.
    explicit Connection(IiopEndpoint endpoint, std::shared_ptr<const TlsContext> tls = nullptr);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Looks the host up (lookUpHost) and connects; over TLS the handshake
    // follows within the same deadline (TlsSession::handshake). A refused
    // connection, a host that does not resolve, a refused handshake or the
    // deadline passing raise TRANSIENT.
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
    bool tls() const { return tls_ != nullptr; }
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
    // Receives what the channel has (at least one octet) into in_; false
    // when the peer closed or reset the connection instead.
    bool readSome(const Deadline& deadline);
    bool octetsPending() const { return inStart_ < inEnd_; }
    // A CloseConnection or MessageError in place of a fragment of the
    // reply: COMM_FAILURE, completed MAYBE.
    void failIfInterrupted(const GiopAssembler& assembler) const;
    // The peer closed the connection in the middle of a message.
    [[noreturn]] void failClosedByPeer();

    // Its own, for resolving and connecting: calls on other threads
    // connect at the same time without sharing an event loop.
    asio::io_context io_;
    IiopEndpoint endpoint_;
    std::string endpointText_;
    std::shared_ptr<const TlsContext> tls_;
    asio::ip::tcp::socket socket_;
    // Over socket_, once connected: ended before the socket.
    std::unique_ptr<ByteChannel> channel_;
    uint32_t lastRequestId_ = 0;
    Clock::time_point lastReceived_ = Clock::now();
    // Received octets not yet taken: in_[inStart_, inEnd_). They may begin
    // the next message.
    std::vector<uint8_t> in_;
    size_t inStart_ = 0;
    size_t inEnd_ = 0;
};

}  // namespace quorvel::orb
