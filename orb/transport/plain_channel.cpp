#include "orb/transport/plain_channel.hpp"

#include "orb/base/orb_system_exception.hpp"

#include <cerrno>
#include <chrono>

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

namespace quorvel::orb {

namespace {

// The longest a receive blocks by itself (its socket's receive timeout),
// and the margin for the kernel rounding that timeout up to its ticks.
constexpr std::chrono::milliseconds kBlockingSlice{100};
constexpr std::chrono::milliseconds kSliceSlack{20};

}  // namespace

void raiseConnectionBroken(const std::string& endpointText, const asio::error_code& error) {
    const bool closed = error == asio::error::eof || error == asio::error::connection_reset ||
                        error == asio::error::broken_pipe;
    throwSystemException(SystemExceptionKind::COMM_FAILURE, OrbMinor::kConnectionLost,
                         CompletionStatus::Maybe,
                         closed
                             ? "the connection to " + endpointText + " was closed by the peer"
                             : "the connection to " + endpointText + " failed: " + error.message());
}

PlainChannel::PlainChannel(asio::ip::tcp::socket& socket, std::string endpointText)
    : socket_(socket), endpointText_(std::move(endpointText)) {
    // From here on the socket is read and written directly; a receive may
    // block, for a slice at most.
    asio::error_code ignored;
    socket_.native_non_blocking(false, ignored);
    const timeval slice{0, static_cast<suseconds_t>(
                               std::chrono::microseconds(kBlockingSlice).count())};
    blockingSlice_ =
        ::setsockopt(socket_.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof slice) == 0;
}

void PlainChannel::close() {
    if (!socket_.is_open()) return;
    asio::error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
}

void PlainChannel::failTimedOut(const Deadline& deadline) {
    close();
    deadline.raiseNoReply(endpointText_);
}

void PlainChannel::failBroken(const asio::error_code& error) {
    close();
    raiseConnectionBroken(endpointText_, error);
}

void PlainChannel::writeAll(const uint8_t* data, size_t count, const Deadline& deadline) {
    size_t left = count;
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

void PlainChannel::awaitReady(short events, const Deadline& deadline) {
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

size_t PlainChannel::readSome(uint8_t* data, size_t capacity, const Deadline& deadline) {
    for (;;) {
        // While the deadline is far, the receive itself waits (for at most
        // the socket's slice); near it, readiness is awaited exactly.
        const bool far = blockingSlice_ && deadline.remaining() > kBlockingSlice + kSliceSlack;
        const ssize_t got = ::recv(socket_.native_handle(), data, capacity, far ? 0 : MSG_DONTWAIT);
        if (got > 0) return static_cast<size_t>(got);
        if (got == 0) return 0;
        const int error = errno;
        if (error == EINTR) continue;
        if (error == ECONNRESET) return 0;
        if (error == EAGAIN || error == EWOULDBLOCK) {
            if (!far) awaitReady(POLLIN, deadline);
            continue;
        }
        failBroken(asio::error_code(error, asio::error::get_system_category()));
    }
}

bool PlainChannel::peerClosed() {
    if (!socket_.is_open()) return true;
    uint8_t octet = 0;
    const ssize_t got = ::recv(socket_.native_handle(), &octet, 1, MSG_PEEK | MSG_DONTWAIT);
    if (got > 0) return false;
    if (got == 0) return true;
    return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
}

}  // namespace quorvel::orb
