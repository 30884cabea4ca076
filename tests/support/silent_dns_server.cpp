#include "tests/support/silent_dns_server.hpp"

#include "orb/transport/host_lookup.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace quorvel::test {

SilentDnsServer::SilentDnsServer() : udp_(io_), tcp_(io_) {
    // A free UDP port, then TCP on the same one; a few tries when the TCP
    // port is taken.
    const asio::ip::address loopback = asio::ip::address_v4::loopback();
    for (int attempt = 0; attempt < 20 && !tcp_.is_open(); ++attempt) {
        udp_ = asio::ip::udp::socket(io_, asio::ip::udp::endpoint(loopback, 0));
        port_ = udp_.local_endpoint().port();
        asio::error_code taken;
        tcp_.open(asio::ip::tcp::v4());
        tcp_.bind(asio::ip::tcp::endpoint(loopback, port_), taken);
        if (taken) tcp_.close();
    }
    if (!tcp_.is_open() || ::pipe2(wake_, O_CLOEXEC) != 0) {
        throw std::runtime_error("silent DNS server: no loopback port");
    }
    tcp_.listen(16);
    thread_ = std::thread([this] { serve(); });
}

SilentDnsServer::~SilentDnsServer() {
    const char end = 0;
    [[maybe_unused]] const ssize_t written = ::write(wake_[1], &end, 1);
    thread_.join();
    for (const int fd : wake_) ::close(fd);
}

std::string SilentDnsServer::address() const { return "127.0.0.1:" + std::to_string(port_); }

void SilentDnsServer::serve() {
    std::vector<int> accepted;  // held open, read, never answered
    for (;;) {
        std::vector<pollfd> polled = {{wake_[0], POLLIN, 0},
                                      {udp_.native_handle(), POLLIN, 0},
                                      {tcp_.native_handle(), POLLIN, 0}};
        for (const int fd : accepted) polled.push_back({fd, POLLIN, 0});
        if (::poll(polled.data(), polled.size(), -1) < 0) continue;
        if (polled[0].revents != 0) break;
        char query[4096];
        if (polled[1].revents != 0 && ::recv(udp_.native_handle(), query, sizeof query, 0) > 0) {
            ++queries_;
        }
        if (polled[2].revents != 0) {
            const int fd = ::accept4(tcp_.native_handle(), nullptr, nullptr, SOCK_CLOEXEC);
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
    environment_.set(orb::kDnsServersVariable, server.address());
    orb::forgetLookedUpHosts();
}

SilentDnsServer::Pointed::~Pointed() { orb::forgetLookedUpHosts(); }

}  // namespace quorvel::test
