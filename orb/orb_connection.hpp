// A TCP connection to one IIOP endpoint, with a deadline on every step,
// and the pool that keeps one connection per endpoint for reuse.
#pragma once

#include "giop_assembler.hpp"
#include "giop_message.hpp"
#include "orb_ior.hpp"
#include "orb_stream.hpp"

#include <asio.hpp>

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
    ReceivedMessage receive(Clock::time_point deadline, std::chrono::milliseconds budget);
    // Waits until the peer sends something or closes; false when it closed
    // (or reset) the connection before sending any octet, the connection
    // then being closed. Past the deadline: TIMEOUT. Reads nothing; octets
    // already received and not yet taken count as an answer.
    bool awaitAnswer(Clock::time_point deadline, std::chrono::milliseconds budget);
    // A look without waiting: true when the peer has closed the connection
    // or it failed. Pending octets count as alive.
    bool peerClosed();
    void close();

    bool isOpen() const { return socket_.is_open(); }
    const IiopEndpoint& endpoint() const { return endpoint_; }
    std::string endpointText() const;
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
    bool runUntil(const bool& done, Clock::time_point deadline);
    // Waits for an operation that sets done and error: past the deadline
    // TIMEOUT, an error COMM_FAILURE, the connection closed either way.
    void finish(const bool& done, const asio::error_code& error, Clock::time_point deadline,
                std::chrono::milliseconds budget);
    // Receives what the socket has (at least one octet) into in_.
    void readSome(Clock::time_point deadline, std::chrono::milliseconds budget);
    bool octetsPending() const { return inStart_ < inEnd_; }
    ReceivedMessage readOneMessage(Clock::time_point deadline, std::chrono::milliseconds budget);
    [[noreturn]] void failTimedOut(std::chrono::milliseconds budget);
    [[noreturn]] void failBroken(const asio::error_code& error);

    asio::io_context& io_;
    IiopEndpoint endpoint_;
    asio::ip::tcp::socket socket_;
    uint32_t lastRequestId_ = 0;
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

    // The open connection to endpoint for codeSet, or a new one. An open
    // one whose peer has closed it meanwhile is replaced.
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
