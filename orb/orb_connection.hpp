// A TCP connection to one IIOP endpoint, with a deadline on every step,
// and the pool that keeps one connection per endpoint for reuse.
#pragma once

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
#include <utility>
#include <vector>

// One received GIOP message; a fragmented one is reassembled.
struct ReceivedMessage {
    giop::MessageHeader header;
    std::vector<uint8_t> bytes;  // header included
    // Where fragment data was appended: (offset in bytes, alignment base).
    std::vector<std::pair<size_t, size_t>> segments;

    // A reading stream positioned behind the GIOP header; the octets move
    // into it.
    OrbStream stream() &&;
    // The request id that opens a GIOP 1.2 reply or fragment header.
    uint32_t leadingRequestId() const;
};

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
    void close();

    bool isOpen() const { return socket_.is_open(); }
    const IiopEndpoint& endpoint() const { return endpoint_; }
    std::string endpointText() const;
    // Request ids increase per connection, from 1.
    uint32_t nextRequestId() { return ++lastRequestId_; }

    // The char code set fixed by the first request on this connection.
    std::optional<CharCodeSet> charCodeSet;

private:
    // Runs the io_context until done or the deadline; false on timeout.
    bool runUntil(const bool& done, Clock::time_point deadline);
    void readExactly(uint8_t* into, size_t count, Clock::time_point deadline,
                     std::chrono::milliseconds budget);
    ReceivedMessage readOneMessage(Clock::time_point deadline, std::chrono::milliseconds budget);
    [[noreturn]] void failTimedOut(std::chrono::milliseconds budget);
    [[noreturn]] void failBroken(const asio::error_code& error);

    asio::io_context& io_;
    IiopEndpoint endpoint_;
    asio::ip::tcp::socket socket_;
    uint32_t lastRequestId_ = 0;
};

class ConnectionPool {
public:
    using Clock = std::chrono::steady_clock;

    // The open connection to endpoint, or a new one.
    std::shared_ptr<Connection> get(const IiopEndpoint& endpoint, Clock::time_point deadline,
                                    std::chrono::milliseconds budget);
    // The char code set that the open connection to endpoint settled on.
    std::optional<CharCodeSet> settledCodeSet(const IiopEndpoint& endpoint) const;
    // Forgets a connection that failed or was closed by the peer.
    void drop(const std::shared_ptr<Connection>& connection);

private:
    mutable std::mutex mutex_;
    asio::io_context io_;
    std::map<std::pair<std::string, uint16_t>, std::shared_ptr<Connection>> connections_;
};
