// A DNS server on a free loopback port that reads every query, over UDP and
// TCP, and never answers: a resolver pointed at it waits for as long as it
// is let. The ORB is pointed at it through QUORVEL_DNS_SERVERS
// (SilentDnsServer::Pointed), the documented way to name its DNS servers.
#pragma once

#include "tests/support/scoped_environment.hpp"

#include <asio.hpp>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>

namespace quorvel::test {

class SilentDnsServer {
public:
    SilentDnsServer();  // listens on 127.0.0.1, the same port for UDP and TCP
    ~SilentDnsServer();
    SilentDnsServer(const SilentDnsServer&) = delete;
    SilentDnsServer& operator=(const SilentDnsServer&) = delete;

    uint16_t port() const { return port_; }
    // "127.0.0.1:<port>", as QUORVEL_DNS_SERVERS takes it.
    std::string address() const;
    // Queries read so far, UDP datagrams and TCP connections.
    int queries() const { return queries_.load(); }

    // While it lives, the ORB's lookups ask this server only (and answers
    // kept from before are forgotten); the variable's former value comes back
    // after.
    class Pointed {
    public:
        explicit Pointed(const SilentDnsServer& server);
        ~Pointed();
        Pointed(const Pointed&) = delete;
        Pointed& operator=(const Pointed&) = delete;

    private:
        ScopedEnvironment environment_;
    };

private:
    void serve();

    asio::io_context io_;  // owns the sockets; they are read directly
    asio::ip::udp::socket udp_;
    asio::ip::tcp::acceptor tcp_;
    int wake_[2] = {-1, -1};  // a pipe that ends serve()
    uint16_t port_ = 0;
    std::atomic<int> queries_{0};
    std::thread thread_;
};

}  // namespace quorvel::test
