#include "tests/support/silent_dns_server.hpp"

#include "orb/transport/host_lookup.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace quorvel::test {

namespace {

sockaddr_in loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int boundSocket(int type, uint16_t port) {
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("silent DNS server: no socket");
    const sockaddr_in address = loopback(port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

SilentDnsServer::SilentDnsServer() {
    // A free UDP port, then TCP on the same one; a few tries when the TCP
    // port is taken.
    for (int attempt = 0; attempt < 20 && tcp_ < 0; ++attempt) {
        udp_ = boundSocket(SOCK_DGRAM, 0);
        sockaddr_in bound{};
        socklen_t size = sizeof bound;
        ::getsockname(udp_, reinterpret_cast<sockaddr*>(&bound), &size);
        port_ = ntohs(bound.sin_port);
        tcp_ = boundSocket(SOCK_STREAM, port_);
        if (tcp_ < 0) ::close(udp_);
    }
    if (tcp_ < 0 || ::listen(tcp_, 16) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
        throw std::runtime_error("silent DNS server: no loopback port");
    }
    thread_ = std::thread([this] { serve(); });
}

SilentDnsServer::~SilentDnsServer() {
    const char end = 0;
    [[maybe_unused]] const ssize_t written = ::write(wake_[1], &end, 1);
    thread_.join();
    for (const int fd : {udp_, tcp_, wake_[0], wake_[1]}) ::close(fd);
}

std::string SilentDnsServer::address() const { return "127.0.0.1:" + std::to_string(port_); }

void SilentDnsServer::serve() {
    std::vector<int> accepted;  // held open, read, never answered
    for (;;) {
        std::vector<pollfd> polled = {{wake_[0], POLLIN, 0}, {udp_, POLLIN, 0}, {tcp_, POLLIN, 0}};
        for (const int fd : accepted) polled.push_back({fd, POLLIN, 0});
        if (::poll(polled.data(), polled.size(), -1) < 0) continue;
        if (polled[0].revents != 0) break;
        char query[4096];
        if (polled[1].revents != 0 && ::recv(udp_, query, sizeof query, 0) > 0) ++queries_;
        if (polled[2].revents != 0) {
            const int fd = ::accept4(tcp_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                accepted.push_back(fd);
                ++queries_;
            }
        }
        for (size_t i = 3; i < polled.size(); ++i) {
            if (polled[i].revents == 0) continue;
            if (::recv(polled[i].fd, query, sizeof query, 0) <= 0) {
                ::close(polled[i].fd);
                std::erase(accepted, polled[i].fd);
            }
        }
    }
    for (const int fd : accepted) ::close(fd);
}

SilentDnsServer::Pointed::Pointed(const SilentDnsServer& server) {
    if (const char* value = std::getenv(orb::kDnsServersVariable)) before_ = value;
    ::setenv(orb::kDnsServersVariable, server.address().c_str(), 1);
    orb::forgetLookedUpHosts();
}

SilentDnsServer::Pointed::~Pointed() {
    if (before_) {
        ::setenv(orb::kDnsServersVariable, before_->c_str(), 1);
    } else {
        ::unsetenv(orb::kDnsServersVariable);
    }
    orb::forgetLookedUpHosts();
}

}  // namespace quorvel::test
