#include "bench/side_by_side/raw_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace quorvel::bench {

namespace {

constexpr size_t kFirstBuffer = 64 * 1024;
// No reply may keep the benchmark waiting for ever.
constexpr int kReceiveTimeoutSeconds = 20;

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error("raw client: " + what + ": " + std::strerror(errno));
}

}  // namespace

size_t giopMessageSize(const uint8_t* octets) {
    const bool little = (octets[6] & 1) != 0;
    uint32_t size = 0;
    for (int i = 0; i < 4; ++i) {
        const uint32_t octet = octets[little ? 11 - i : 8 + i];
        size = (size << 8) | octet;
    }
    return kGiopHeaderSize + size;
}

bool giopMoreFragments(const uint8_t* octets) {
    // The fragment bit exists from GIOP 1.1 on.
    return octets[5] >= 1 && (octets[6] & 2) != 0;
}

std::vector<std::vector<uint8_t>> splitGiopMessages(std::span<const uint8_t> stream) {
    std::vector<std::vector<uint8_t>> messages;
    size_t at = 0;
    while (stream.size() - at >= kGiopHeaderSize) {
        const size_t size = giopMessageSize(stream.data() + at);
        if (stream.size() - at < size) break;
        messages.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at),
                              stream.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
    }
    return messages;
}

RawClient::RawClient(const std::string& host, uint16_t port) : buffer_(kFirstBuffer) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        throw std::runtime_error("raw client: not an IPv4 address: " + host);
    }
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) fail("socket");
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const timeval timeout{kReceiveTimeoutSeconds, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd_);
        errno = error;
        fail("connect to " + host + ":" + std::to_string(port));
    }
}

RawClient::~RawClient() {
    if (fd_ >= 0) ::close(fd_);
}

void RawClient::receiveUpTo(size_t size) {
    if (buffer_.size() < size) buffer_.resize(std::max(size, 2 * buffer_.size()));
    while (used_ < size) {
        const ssize_t got = ::recv(fd_, buffer_.data() + used_, buffer_.size() - used_, 0);
        if (got > 0) {
            used_ += static_cast<size_t>(got);
        } else if (got == 0) {
            errno = ECONNRESET;
            fail("the server closed the connection");
        } else if (errno != EINTR) {
            fail("recv");
        }
    }
}

std::span<const uint8_t> RawClient::call(std::span<const uint8_t> request) {
    size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t n = ::send(fd_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("send");
        sent += static_cast<size_t>(n);
    }
    used_ = 0;
    size_t message = 0;  // where the message now arriving starts
    for (;;) {
        receiveUpTo(message + kGiopHeaderSize);
        const size_t size = giopMessageSize(buffer_.data() + message);
        receiveUpTo(message + size);
        const bool more = giopMoreFragments(buffer_.data() + message);
        message += size;
        if (!more) break;
    }
    if (used_ != message) {
        throw std::runtime_error("raw client: octets beyond the reply");
    }
    return {buffer_.data(), used_};
}

}  // namespace quorvel::bench
