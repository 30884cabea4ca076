// A TCP connection to one IIOP endpoint, with a deadline on every step,
// and the pool that keeps one connection per endpoint for reuse.
#pragma once

#include "giop_assembler.hpp"
#include "giop_message.hpp"
#include "orb_ior.hpp"
#include "orb_stream.hpp"

#include <asio.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// Sending and receiving take the fewest system calls the data allows: the
// whole message in one send, and one receive of what is there into the
// connection's buffer, which messages are then parsed from. A receive
// blocks for at most a slice of time while the deadline is far; near it,
// readiness is awaited with the exact time left.
class Connection {
public:
    using Clock = std::chrono::steady_clock;

    Connection(asio::io_context& io, IiopEndpoint endpoint);
    ~Connection();

    // Resolves the host and connects. A refused connection, a host that
    // does not resolve or the deadline passing raise TRANSIENT.
    void connect(Clock::time_point deadline, std::chrono::milliseconds budget);
    // Past the deadline: TIMEOUT; a broken connection: COMM_FAILURE. Either
    // way the connection is closed.
    void send(const std::vector<uint8_t>& message, Clock::time_point deadline,
              std::chrono::milliseconds budget);
    // The next message; of a fragmented reply only as much as takeHead
    // gives, the rest coming through receiveMore. None when unanswered is
    // true and the peer closed (or reset) the connection before sending
    // any octet: the connection is then closed.
    std::optional<ReceivedMessage> receiveHead(GiopAssembler& assembler,
                                               Clock::time_point deadline,
                                               std::chrono::milliseconds budget, bool unanswered);
    // Feeds what comes next of the message that assembler holds, fragment
    // data going to the end of bytes (whose first octet stands at offset).
    // A CloseConnection or MessageError in place of a fragment raises
    // COMM_FAILURE (completed MAYBE).
    void receiveMore(GiopAssembler& assembler, std::vector<uint8_t>& bytes, size_t offset,
                     Clock::time_point deadline, std::chrono::milliseconds budget);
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
    // A reply is still arriving on the connection: it cannot take another
    // request until that has been read.
    std::atomic<bool> busy{false};

    // The char code set fixed by the first request on this connection.
    std::optional<CharCodeSet> charCodeSet;
    // The most that one received message may cost (see GiopAssembler).
    size_t maxMessageSize = giop::kDefaultMaxMessageSize;

private:
    // Runs the io_context until done or the deadline; false on timeout.
    bool runUntil(const bool& done, Clock::time_point deadline);
    // Receives what the socket has (at least one octet) into in_; false
    // when the peer closed or reset the connection instead.
    bool readSome(Clock::time_point deadline, std::chrono::milliseconds budget);
    // Waits until the socket is ready for events or the deadline passes
    // (TIMEOUT).
    void awaitReady(short events, Clock::time_point deadline, std::chrono::milliseconds budget);
    bool octetsPending() const { return inStart_ < inEnd_; }
    // A CloseConnection or MessageError in place of a fragment of the
    // reply: COMM_FAILURE, completed MAYBE.
    void failIfInterrupted(const GiopAssembler& assembler) const;
    [[noreturn]] void failTimedOut(std::chrono::milliseconds budget);
    [[noreturn]] void failBroken(const asio::error_code& error);

    asio::io_context& io_;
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

// One connection per endpoint and char code set: a reference that offers
// another code set than the one an open connection to its endpoint uses
// gets a connection of its own, whose first request negotiates its set.
class ConnectionPool {
public:
    using Clock = std::chrono::steady_clock;

    // The open connection to endpoint for codeSet, or a new one. One that
    // was closed is replaced; one that a reply is still arriving on (a
    // request made while the reply is decoded) is left to that reply and
    // replaced too.
    std::shared_ptr<Connection> get(const IiopEndpoint& endpoint, CharCodeSet codeSet,
                                    Clock::time_point deadline, std::chrono::milliseconds budget);
    // Forgets a connection that failed or was closed by the peer.
    void drop(const std::shared_ptr<Connection>& connection);

private:
    using Key = std::tuple<std::string, uint16_t, CharCodeSet>;

    mutable std::mutex mutex_;
    asio::io_context io_;
    std::map<Key, std::shared_ptr<Connection>> connections_;
};

// The rest of a fragmented reply, pulled from its connection as the reply
// stream needs it, under the call's deadline and the message cap. While it
// lasts the connection is busy; a reply left before its end closes the
// connection, as the rest of it would still come.
class ReplyFeed : public OrbStreamSource {
public:
    ReplyFeed(std::shared_ptr<Connection> connection, std::unique_ptr<GiopAssembler> assembler,
              Connection::Clock::time_point deadline, std::chrono::milliseconds budget);
    ~ReplyFeed() override;
    ReplyFeed(const ReplyFeed&) = delete;
    ReplyFeed& operator=(const ReplyFeed&) = delete;

    bool pull(OrbStream& stream) override;
    size_t mostStillToCome() const override { return assembler_->uncharged(); }

private:
    std::shared_ptr<Connection> connection_;
    std::unique_ptr<GiopAssembler> assembler_;
    Connection::Clock::time_point deadline_;
    std::chrono::milliseconds budget_;
};
