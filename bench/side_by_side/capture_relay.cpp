#include "bench/side_by_side/capture_relay.hpp"

#include "bench/side_by_side/raw_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace quorvel::bench {

namespace {

// How often the relay looks whether it is to stop.
constexpr int kPollMs = 20;
constexpr uint8_t kRequest = 0;

sockaddr_in loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Writes all of data; false when the peer is gone.
bool sendAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

CaptureRelay::CaptureRelay(uint16_t serverPort) : serverPort_(serverPort) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const std::string why = std::strerror(errno);
        if (listener_ >= 0) ::close(listener_);
        throw std::runtime_error("capture relay: cannot listen: " + why);
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { pump(); });
}

CaptureRelay::~CaptureRelay() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

void CaptureRelay::pump() {
    int client = -1;
    int server = -1;
    auto fail = [&](const std::string& what) {
        std::lock_guard lock(mutex_);
        failure_ = what;
    };
    while (!stop_ && client < 0) {
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, kPollMs) > 0)
            client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    }
    if (client >= 0) {
        server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in to = loopback(serverPort_);
        if (::connect(server, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
            fail(std::string("cannot reach the server: ") + std::strerror(errno));
            stop_ = true;
        }
        const int one = 1;
        ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    std::vector<uint8_t> buffer(64 * 1024);
    while (!stop_ && client >= 0) {
        pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(ends, 2, kPollMs) <= 0) continue;
        bool open = true;
        for (int i = 0; i < 2 && open; ++i) {
            if (ends[i].revents == 0) continue;
            const ssize_t n = ::recv(ends[i].fd, buffer.data(), buffer.size(), 0);
            if (n <= 0) {
                open = false;
                break;
            }
            if (i == 0) {
                std::lock_guard lock(mutex_);
                sent_.insert(sent_.end(), buffer.begin(), buffer.begin() + n);
            }
            open = sendAll(i == 0 ? server : client, buffer.data(), static_cast<size_t>(n));
        }
        if (!open) break;
    }
    if (client >= 0) ::close(client);
    if (server >= 0) ::close(server);
}

std::vector<uint8_t> CaptureRelay::lastRequest() const {
    std::lock_guard lock(mutex_);
    if (!failure_.empty()) throw std::runtime_error("capture relay: " + failure_);
    std::vector<uint8_t> last;
    for (auto& message : splitGiopMessages(sent_)) {
        if (message[7] == kRequest) last = std::move(message);
    }
    if (last.empty()) throw std::runtime_error("capture relay: the client sent no request");
    return last;
}

}  // namespace quorvel::bench
