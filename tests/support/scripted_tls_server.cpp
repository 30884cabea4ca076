#include "tests/support/scripted_tls_server.hpp"

#include "orb/api/orb_url.hpp"
#include "tests/support/byte_helpers.hpp"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorvel::test {

namespace {

constexpr size_t kChunk = size_t{64} * 1024;
constexpr int kPollSliceMs = 50;
// The first octets of a TLS 1.2 ServerHello record: a header announcing 90
// octets, and the start of the handshake message. The rest never comes.
constexpr uint8_t kHalfServerHello[] = {0x16, 0x03, 0x03, 0x00, 0x5a, 0x02,
                                        0x00, 0x00, 0x56, 0x03, 0x03};

sockaddr_storage socketAddress(const std::string& host, uint16_t port, socklen_t& length) {
    sockaddr_storage address{};
    if (host.find(':') != std::string::npos) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) != 1)
            throw std::runtime_error("ScriptedTlsServer: bad address " + host);
        length = sizeof(sockaddr_in6);
    } else {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) != 1)
            throw std::runtime_error("ScriptedTlsServer: bad address " + host);
        length = sizeof(sockaddr_in);
    }
    return address;
}

bool sendAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

}  // namespace

struct ScriptedTlsServer::Impl {
    ScriptedTlsServer& owner;
    TlsServerSetup setup;
    SSL_CTX* context = nullptr;
    int listener = -1;
    std::thread acceptThread;
    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    std::vector<int> sockets;  // accepted, to be shut at the end
    std::vector<std::string> serverNames;
    std::vector<std::thread> threads;

    Impl(ScriptedTlsServer& server, TlsServerSetup s) : owner(server), setup(std::move(s)) {}

    bool stopped() {
        std::lock_guard lock(mutex);
        return stopping;
    }

    void makeContext() {
        context = SSL_CTX_new(TLS_server_method());
        if (context == nullptr) throw std::runtime_error("ScriptedTlsServer: SSL_CTX_new failed");
        if (setup.oldProtocolsOnly) {
            // OpenSSL speaks TLS 1.0 and 1.1 only at security level 0.
            SSL_CTX_set_security_level(context, 0);
            SSL_CTX_set_cipher_list(context, "DEFAULT:@SECLEVEL=0");
            SSL_CTX_set_min_proto_version(context, TLS1_VERSION);
            SSL_CTX_set_max_proto_version(context, TLS1_1_VERSION);
        } else if (setup.tls12Only) {
            SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
            SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION);
            SSL_CTX_set_cipher_list(context, "ECDHE-RSA-AES128-GCM-SHA256:AES128-GCM-SHA256");
        }
        if (setup.forwardSecrecyOnly) SSL_CTX_set_cipher_list(context, "DEFAULT:!kRSA");
        if (SSL_CTX_use_certificate_chain_file(context, setup.certificate.cert.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(context, setup.certificate.key.c_str(), SSL_FILETYPE_PEM) !=
                1) {
            throw std::runtime_error("ScriptedTlsServer: cannot load " + setup.certificate.cert);
        }
        if (!setup.clientCaFile.empty()) {
            SSL_CTX_load_verify_locations(context, setup.clientCaFile.c_str(), nullptr);
            SSL_CTX_set_client_CA_list(context,
                                       SSL_load_client_CA_file(setup.clientCaFile.c_str()));
            SSL_CTX_set_verify(context, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
        }
    }

    // Waits until the peer has sent something (the ClientHello), the peer
    // went or the server stops.
    void awaitClientHello(int fd) {
        uint8_t buffer[512];
        while (!stopped()) {
            pollfd socket{fd, POLLIN, 0};
            if (::poll(&socket, 1, kPollSliceMs) > 0) {
                (void)::recv(fd, buffer, sizeof buffer, 0);
                return;
            }
        }
    }

    void waitForStop() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stopping; });
    }

    bool sslWriteAll(SSL* ssl, int fd, const uint8_t* data, size_t size) {
        while (size > 0) {
            const int sent = SSL_write(ssl, data, static_cast<int>(size));
            if (sent > 0) {
                data += sent;
                size -= static_cast<size_t>(sent);
                continue;
            }
            const int error = SSL_get_error(ssl, sent);
            if (error != SSL_ERROR_WANT_WRITE && error != SSL_ERROR_WANT_READ) return false;
            if (stopped()) return false;
            pollfd socket{fd, static_cast<short>(error == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN),
                          0};
            ::poll(&socket, 1, kPollSliceMs);
        }
        return true;
    }

    int connectInner() {
        socklen_t length = 0;
        const sockaddr_storage address =
            socketAddress(owner.giop_.host(), owner.giop_.port(), length);
        const int fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    // The decrypted octets to the scripted server and its answers back,
    // until either side closes or the server stops.
    void pump(SSL* ssl, int fd, int inner) {
        std::vector<uint8_t> buffer(kChunk);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        while (!stopped()) {
            pollfd sockets[2] = {{fd, POLLIN, 0}, {inner, POLLIN, 0}};
            const bool buffered = SSL_pending(ssl) > 0;
            if (!buffered && ::poll(sockets, 2, kPollSliceMs) < 0 && errno != EINTR) return;
            if (buffered || sockets[0].revents != 0) {
                const int got = SSL_read(ssl, buffer.data(), static_cast<int>(buffer.size()));
                if (got > 0) {
                    if (!sendAll(inner, buffer.data(), static_cast<size_t>(got))) return;
                } else {
                    const int error = SSL_get_error(ssl, got);
                    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) return;
                }
            }
            if (sockets[1].revents != 0) {
                const ssize_t got = ::recv(inner, buffer.data(), buffer.size(), 0);
                if (got <= 0) return;  // the scripted server closed: so does TLS
                if (!sslWriteAll(ssl, fd, buffer.data(), static_cast<size_t>(got))) return;
            }
        }
    }

    void serveTls(int fd) {
        SSL* ssl = SSL_new(context);
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) == 1) {
            if (SSL_get0_peer_certificate(ssl) != nullptr) ++owner.clientCertificates_;
            {
                const char* name = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name);
                std::lock_guard lock(mutex);
                serverNames.emplace_back(name == nullptr ? "" : name);
                ++owner.handshakes_;
                changed.notify_all();
            }
            const int inner = connectInner();
            if (inner >= 0) {
                pump(ssl, fd, inner);
                ::close(inner);
            }
            SSL_shutdown(ssl);  // a close_notify, not awaited
        }
        SSL_free(ssl);
        ERR_clear_error();
    }

    void serve(int fd) {
        switch (setup.mode) {
        case TlsHandshakeMode::Serve: serveTls(fd); break;
        case TlsHandshakeMode::CloseAtHello: awaitClientHello(fd); break;
        case TlsHandshakeMode::NeverAnswer:
            awaitClientHello(fd);
            waitForStop();
            break;
        case TlsHandshakeMode::HalfServerHello:
            awaitClientHello(fd);
            sendAll(fd, kHalfServerHello, sizeof kHalfServerHello);
            waitForStop();
            break;
        }
        std::lock_guard lock(mutex);
        ::shutdown(fd, SHUT_RDWR);
    }

    void acceptLoop() {
        for (;;) {
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            std::lock_guard lock(mutex);
            if (stopping) {
                if (fd >= 0) ::close(fd);
                return;
            }
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                return;
            }
            ++owner.accepted_;
            sockets.push_back(fd);
            threads.emplace_back([this, fd] { serve(fd); });
        }
    }
};

ScriptedTlsServer::ScriptedTlsServer(TlsServerSetup setup, const std::string& bindAddress)
    : giop_(bindAddress),
      impl_(std::make_unique<Impl>(*this, std::move(setup))),
      host_(bindAddress) {
    // OpenSSL writes to the socket with write(), which raises SIGPIPE on a
    // client that has gone; the test process ignores it instead.
    ::signal(SIGPIPE, SIG_IGN);
    impl_->makeContext();
    socklen_t length = 0;
    sockaddr_storage address = socketAddress(bindAddress, 0, length);
    impl_->listener = ::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (impl_->listener < 0 ||
        ::bind(impl_->listener, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
        ::listen(impl_->listener, 16) != 0 ||
        ::getsockname(impl_->listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("ScriptedTlsServer: cannot listen on " + bindAddress + ": " +
                                 std::strerror(errno));
    }
    port_ = ntohs(address.ss_family == AF_INET6
                      ? reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port
                      : reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    impl_->acceptThread = std::thread([impl = impl_.get()] { impl->acceptLoop(); });
}

ScriptedTlsServer::~ScriptedTlsServer() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
        impl_->changed.notify_all();
        ::shutdown(impl_->listener, SHUT_RDWR);
        for (int fd : impl_->sockets) ::shutdown(fd, SHUT_RDWR);
    }
    if (impl_->acceptThread.joinable()) impl_->acceptThread.join();
    for (std::thread& thread : impl_->threads) thread.join();  // none added since the accept ended
    for (int fd : impl_->sockets) ::close(fd);
    ::close(impl_->listener);
    SSL_CTX_free(impl_->context);
}

std::vector<std::string> ScriptedTlsServer::serverNames() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->serverNames;
}

bool ScriptedTlsServer::waitForHandshakes(int count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, timeout, [&] { return handshakes_.load() >= count; });
}

std::string ScriptedTlsServer::corbaloc(const std::string& key, const std::string& version) const {
    const std::string host = host_.find(':') != std::string::npos ? "[" + host_ + "]" : host_;
    return "corbaloc:ssliop:" + version + "@" + host + ":" + std::to_string(port_) + "/" +
           orb::escapeUrlOctets(bytesOf(key));
}

}  // namespace quorvel::test
