#include "orb_connection.hpp"

#include "orb_system_exception.hpp"
#include "orb_wire_text.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/socket.h>

namespace {

// Size of the receive buffer: the most read from the socket in one step.
constexpr size_t kReadChunk = size_t{64} * 1024;

std::string millisText(std::chrono::milliseconds budget) {
    return std::to_string(budget.count()) + " ms";
}

}  // namespace

Connection::Connection(asio::io_context& io, IiopEndpoint endpoint)
    : io_(io), endpoint_(std::move(endpoint)), socket_(io) {}

Connection::~Connection() { close(); }

// For messages and the log: a host from a peer's reference is wire text.
std::string Connection::endpointText() const {
    const bool v6 = endpoint_.host.find(':') != std::string::npos;
    const std::string host = shownWireText(endpoint_.host);
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(endpoint_.port);
}

bool Connection::runUntil(const bool& done, Clock::time_point deadline) {
    io_.restart();
    while (!done) {
        if (deadline == Clock::time_point::max()) {
            io_.run_one();
        } else if (io_.run_one_until(deadline) == 0 && !done && Clock::now() >= deadline) {
            return false;
        }
    }
    return true;
}

void Connection::close() {
    inStart_ = inEnd_ = 0;
    if (!socket_.is_open()) return;
    asio::error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
}

void Connection::failTimedOut(std::chrono::milliseconds budget) {
    close();
    throwSystemException(SystemExceptionKind::TIMEOUT, 0, CompletionStatus::Maybe,
                         "no reply from " + endpointText() + " within " + millisText(budget));
}

void Connection::failBroken(const asio::error_code& error) {
    close();
    const bool closed = error == asio::error::eof || error == asio::error::connection_reset ||
                        error == asio::error::broken_pipe;
    throwSystemException(SystemExceptionKind::COMM_FAILURE, OrbMinor::kConnectionLost,
                         CompletionStatus::Maybe,
                         closed ? "the connection to " + endpointText() + " was closed by the peer"
                                : "the connection to " + endpointText() +
                                      " failed: " + error.message());
}

void Connection::connect(Clock::time_point deadline, std::chrono::milliseconds budget) {
    asio::ip::tcp::resolver resolver(io_);
    bool done = false;
    asio::error_code error;
    asio::ip::tcp::resolver::results_type endpoints;
    resolver.async_resolve(endpoint_.host, std::to_string(endpoint_.port),
                           asio::ip::tcp::resolver::numeric_service,
                           [&](const asio::error_code& ec, auto results) {
                               error = ec;
                               endpoints = std::move(results);
                               done = true;
                           });
    if (!runUntil(done, deadline)) {
        resolver.cancel();
        runUntil(done, Clock::time_point::max());
        throwSystemException(SystemExceptionKind::TRANSIENT, OrbMinor::kConnectFailed,
                             CompletionStatus::No,
                             "could not resolve the host name of " + endpointText() + " within " +
                                 millisText(budget));
    }
    if (error) {
        throwSystemException(SystemExceptionKind::TRANSIENT, OrbMinor::kConnectFailed,
                             CompletionStatus::No,
                             "the host name of " + endpointText() +
                                 " could not be resolved: " + error.message());
    }

    done = false;
    asio::async_connect(socket_, endpoints,
                        [&](const asio::error_code& ec, const asio::ip::tcp::endpoint&) {
                            error = ec;
                            done = true;
                        });
    if (!runUntil(done, deadline)) {
        close();
        runUntil(done, Clock::time_point::max());
        throwSystemException(SystemExceptionKind::TRANSIENT, OrbMinor::kConnectFailed,
                             CompletionStatus::No,
                             "could not connect to " + endpointText() + " within " +
                                 millisText(budget));
    }
    if (error) {
        close();
        const std::string why = error == asio::error::connection_refused
                                    ? "the connection to " + endpointText() + " was refused"
                                    : "could not connect to " + endpointText() + ": " +
                                          error.message();
        throwSystemException(SystemExceptionKind::TRANSIENT, OrbMinor::kConnectFailed,
                             CompletionStatus::No, why);
    }
    asio::error_code ignored;
    socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
}

void Connection::send(const std::vector<uint8_t>& message, Clock::time_point deadline,
                      std::chrono::milliseconds budget) {
    bool done = false;
    asio::error_code error;
    asio::async_write(socket_, asio::buffer(message), [&](const asio::error_code& ec, size_t) {
        error = ec;
        done = true;
    });
    finish(done, error, deadline, budget);
}

void Connection::finish(const bool& done, const asio::error_code& error,
                        Clock::time_point deadline, std::chrono::milliseconds budget) {
    if (!runUntil(done, deadline)) {
        close();
        runUntil(done, Clock::time_point::max());
        failTimedOut(budget);
    }
    if (error) failBroken(error);
}

bool Connection::awaitAnswer(Clock::time_point deadline, std::chrono::milliseconds budget) {
    if (octetsPending()) return true;
    bool done = false;
    asio::error_code error;
    socket_.async_wait(asio::ip::tcp::socket::wait_read, [&](const asio::error_code& ec) {
        error = ec;
        done = true;
    });
    finish(done, error, deadline, budget);
    if (!peerClosed()) return true;
    close();
    return false;
}

bool Connection::peerClosed() {
    // Octets already received do not keep a connection whose peer has
    // gone alive: they cannot answer a request sent now.
    if (!socket_.is_open()) return true;
    uint8_t octet = 0;
    const ssize_t got = ::recv(socket_.native_handle(), &octet, 1, MSG_PEEK | MSG_DONTWAIT);
    if (got > 0) return false;
    if (got == 0) return true;
    return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
}

void Connection::readSome(Clock::time_point deadline, std::chrono::milliseconds budget) {
    if (in_.empty()) in_.resize(kReadChunk);
    bool done = false;
    asio::error_code error;
    size_t got = 0;
    socket_.async_read_some(asio::buffer(in_), [&](const asio::error_code& ec, size_t n) {
        error = ec;
        got = n;
        done = true;
    });
    finish(done, error, deadline, budget);
    inStart_ = 0;
    inEnd_ = got;
}

ReceivedMessage Connection::readOneMessage(Clock::time_point deadline,
                                           std::chrono::milliseconds budget) {
    GiopAssembler assembler(maxMessageSize, endpointText());
    for (;;) {
        if (!octetsPending()) readSome(deadline, budget);
        inStart_ += assembler.feed(in_.data() + inStart_, inEnd_ - inStart_);
        if (assembler.done()) return assembler.take();
    }
}

ReceivedMessage Connection::receive(Clock::time_point deadline, std::chrono::milliseconds budget) {
    try {
        return readOneMessage(deadline, budget);
    } catch (...) {
        close();  // what follows on the connection cannot be trusted
        throw;
    }
}

std::shared_ptr<Connection> ConnectionPool::get(const IiopEndpoint& endpoint,
                                                CharCodeSet codeSet,
                                                Clock::time_point deadline,
                                                std::chrono::milliseconds budget) {
    std::lock_guard lock(mutex_);
    const Key key{endpoint.host, endpoint.port, codeSet};
    auto found = connections_.find(key);
    if (found != connections_.end()) {
        if (found->second->isOpen() && !found->second->peerClosed()) return found->second;
        found->second->close();
        connections_.erase(found);
    }
    auto connection = std::make_shared<Connection>(io_, endpoint);
    connection->connect(deadline, budget);
    connections_[key] = connection;
    return connection;
}

void ConnectionPool::drop(const std::shared_ptr<Connection>& connection) {
    std::lock_guard lock(mutex_);
    connection->close();
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        if (it->second == connection) {
            connections_.erase(it);
            return;
        }
    }
}
