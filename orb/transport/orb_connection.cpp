#include "orb/transport/orb_connection.hpp"

#include "orb/base/orb_system_exception.hpp"
#include "orb/base/orb_wire_text.hpp"
#include "orb/transport/host_lookup.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

namespace quorvel::orb {

namespace {

// Size of the receive buffer: the most read from the socket in one step.
constexpr size_t kReadChunk = size_t{64} * 1024;
// The longest a receive blocks by itself (its socket's receive timeout),
// and the margin for the kernel rounding that timeout up to its ticks.
constexpr std::chrono::milliseconds kBlockingSlice{100};
constexpr std::chrono::milliseconds kSliceSlack{20};

}  // namespace

// A host from a peer's reference is wire text.
std::string endpointTextOf(const IiopEndpoint& endpoint) {
    const bool v6 = endpoint.host.find(':') != std::string::npos;
    const std::string host = shownWireText(endpoint.host);
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(endpoint.port);
}

Connection::Connection(IiopEndpoint endpoint)
    : endpoint_(std::move(endpoint)), endpointText_(endpointTextOf(endpoint_)), socket_(io_) {}

Connection::~Connection() { close(); }

bool Connection::runUntil(const bool& done, const Deadline& deadline) {
    io_.restart();
    while (!done) {
        if (!deadline.bounded()) {
            io_.run_one();
        } else if (deadline.expired()) {
            return false;
        } else {
            io_.run_one_for(deadline.remaining());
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

void Connection::failTimedOut(const Deadline& deadline) {
    close();
    deadline.raiseNoReply(endpointText());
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

void Connection::connect(const Deadline& deadline) {
    std::vector<asio::ip::tcp::endpoint> endpoints;
    for (const asio::ip::address& address : lookUpHost(endpoint_.host, endpointText(), deadline)) {
        endpoints.emplace_back(address, endpoint_.port);
    }
    bool done = false;
    asio::error_code error;
    asio::async_connect(socket_, endpoints,
                        [&](const asio::error_code& ec, const asio::ip::tcp::endpoint&) {
                            error = ec;
                            done = true;
                        });
    if (!runUntil(done, deadline)) {
        close();
        runUntil(done, Deadline());
        deadline.raiseNotConnected("could not connect to " + endpointText());
    }
    if (error) {
        close();
        const std::string why =
            error == asio::error::connection_refused
                ? "the connection to " + endpointText() + " was refused"
                : "could not connect to " + endpointText() + ": " + error.message();
        throwSystemException(SystemExceptionKind::TRANSIENT, OrbMinor::kConnectFailed,
                             CompletionStatus::No, why);
    }
    asio::error_code ignored;
    socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
    // From here on the socket is read and written directly; a receive may
    // block, for a slice at most.
    socket_.native_non_blocking(false, ignored);
    const timeval slice{0, static_cast<suseconds_t>(
                               std::chrono::microseconds(kBlockingSlice).count())};
    blockingSlice_ =
        ::setsockopt(socket_.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof slice) == 0;
}

void Connection::send(const std::vector<uint8_t>& message, const Deadline& deadline) {
    const uint8_t* data = message.data();
    size_t left = message.size();
    while (left > 0) {
        const ssize_t sent =
            ::send(socket_.native_handle(), data, left, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            data += sent;
            left -= static_cast<size_t>(sent);
            continue;
        }
        const int error = sent < 0 ? errno : EPIPE;
        if (error == EINTR) continue;
        if (error == EAGAIN || error == EWOULDBLOCK) {
            awaitReady(POLLOUT, deadline);
            continue;
        }
        failBroken(asio::error_code(error, asio::error::get_system_category()));
    }
}

void Connection::awaitReady(short events, const Deadline& deadline) {
    for (;;) {
        timespec wait{};
        timespec* timeout = nullptr;
        if (deadline.bounded()) {
            // The time left on the deadline's clock.
            const auto left = deadline.remaining();
            if (left <= OrbClock::duration::zero()) failTimedOut(deadline);
            const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            wait.tv_sec = static_cast<time_t>(nanos / 1'000'000'000);
            wait.tv_nsec = static_cast<long>(nanos % 1'000'000'000);
            timeout = &wait;
        }
        pollfd socket{socket_.native_handle(), events, 0};
        const int ready = ::ppoll(&socket, 1, timeout, nullptr);
        if (ready > 0) return;  // readable, writable, or an error the next call reports
        if (ready < 0 && errno != EINTR) {
            failBroken(asio::error_code(errno, asio::error::get_system_category()));
        }
    }
}

bool Connection::readSome(const Deadline& deadline) {
    if (in_.empty()) in_.resize(kReadChunk);
    for (;;) {
        // While the deadline is far, the receive itself waits (for at most
        // the socket's slice); near it, readiness is awaited exactly.
        const bool far = blockingSlice_ && deadline.remaining() > kBlockingSlice + kSliceSlack;
        const ssize_t got =
            ::recv(socket_.native_handle(), in_.data(), in_.size(), far ? 0 : MSG_DONTWAIT);
        if (got > 0) {
            inStart_ = 0;
            inEnd_ = static_cast<size_t>(got);
            lastReceived_ = Clock::now();
            return true;
        }
        if (got == 0) return false;
        const int error = errno;
        if (error == EINTR) continue;
        if (error == ECONNRESET) return false;
        if (error == EAGAIN || error == EWOULDBLOCK) {
            if (!far) awaitReady(POLLIN, deadline);
            continue;
        }
        failBroken(asio::error_code(error, asio::error::get_system_category()));
    }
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

void Connection::failIfInterrupted(const GiopAssembler& assembler) const {
    const giop::MessageHeader* interruption = assembler.interruption();
    if (interruption == nullptr) return;
    // The server had begun to reply: it may have carried the request out,
    // so it is not sent again.
    if (interruption->type == giop::kCloseConnection) {
        throwSystemException(SystemExceptionKind::COMM_FAILURE, OrbMinor::kConnectionLost,
                             CompletionStatus::Maybe,
                             endpointText() + " closed the connection part-way through its reply");
    }
    throwSystemException(SystemExceptionKind::COMM_FAILURE, 0, CompletionStatus::Maybe,
                         endpointText() + " answered with a GIOP MessageError");
}

std::optional<ReceivedMessage> Connection::receiveHead(GiopAssembler& assembler,
                                                       const Deadline& deadline, bool unanswered) {
    try {
        while (!assembler.headReady()) {
            if (!octetsPending() && !readSome(deadline)) {
                if (unanswered && !assembler.started()) {
                    close();
                    return std::nullopt;
                }
                failBroken(asio::error::eof);
            }
            inStart_ += assembler.feed(in_.data() + inStart_, inEnd_ - inStart_);
        }
        failIfInterrupted(assembler);
        return assembler.takeHead();
    } catch (...) {
        close();  // what follows on the connection cannot be trusted
        throw;
    }
}

void Connection::receiveMore(GiopAssembler& assembler, std::vector<uint8_t>& bytes, size_t offset,
                             const Deadline& deadline) {
    try {
        if (!octetsPending() && !readSome(deadline)) failBroken(asio::error::eof);
        inStart_ += assembler.feedMore(bytes, offset, in_.data() + inStart_, inEnd_ - inStart_);
        failIfInterrupted(assembler);
    } catch (...) {
        close();
        throw;
    }
}

}  // namespace quorvel::orb
