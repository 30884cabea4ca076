// TLS over an already connected TCP socket, with Asio's SSL stream: the
// client's handshake, verifying the server's certificate against the host
// name or IP address the connection was made to (subjectAltName only, by
// OpenSSL's host and IP checks), then reading and writing bounded by the
// call's deadline.
//
// Every refusal of the handshake is TRANSIENT (minor kTlsRefused,
// completed NO: nothing of GIOP has been sent), its text naming TLS, the
// endpoint and OpenSSL's reason in words.
#pragma once

#include "orb/transport/orb_byte_channel.hpp"
#include "orb/transport/tls_context.hpp"

#include <asio.hpp>
#include <asio/ssl.hpp>

#include <memory>
#include <string>
#include <vector>

namespace quorvel::orb {

class TlsSession final : public ByteChannel {
public:
    // socket: connected, and run by io; both outlive the session. host: the
    // host name or IP address the connection was made to (checked against
    // the certificate; sent as SNI when a name). endpointText: for texts.
    TlsSession(std::shared_ptr<const TlsContext> context, asio::io_context& io,
               asio::ip::tcp::socket& socket, std::string host, std::string endpointText);
    ~TlsSession() override;
    TlsSession(const TlsSession&) = delete;
    TlsSession& operator=(const TlsSession&) = delete;

    // The client's handshake, done within deadline (else TRANSIENT "the TLS
    // handshake with <endpoint> was not completed within 300 ms"). When the
    // server asked for a client certificate and none was given, the
    // server's first records are awaited briefly, so that a TLS 1.3 server
    // refusing the missing certificate is seen here, not at the first reply.
    void handshake(const Deadline& deadline);

    void writeAll(const uint8_t* data, size_t count, const Deadline& deadline) override;
    size_t readSome(uint8_t* data, size_t capacity, const Deadline& deadline) override;
    bool peerClosed() override;
    void close() override;

    // "TLSv1.3", once the handshake is done.
    std::string protocol() const;
    // The cipher suite's OpenSSL name, once the handshake is done.
    std::string cipher() const;

private:
    using Stream = asio::ssl::stream<asio::ip::tcp::socket&>;

    // The words of a refused handshake: OpenSSL's verification result or
    // its error, with what to do about it.
    std::string refusalReason(const asio::error_code& error) const;
    [[noreturn]] void refuse(const std::string& why);
    [[noreturn]] void failBroken(const asio::error_code& error);
    // One read of the stream, set by its handler.
    struct Transfer {
        bool done = false;
        asio::error_code error;
        size_t got = 0;
    };
    void startRead(uint8_t* data, size_t capacity, Transfer& transfer);
    // Runs what is ready without waiting; an operation not done by then is
    // cancelled and finished.
    void finishNow(const bool& done);
    // Reads into pending_ for at most wait; an alert of the server is
    // raised as a refusal.
    void awaitServerRecords(const Deadline& wait);
    bool certificateRequested() const;

    std::shared_ptr<const TlsContext> context_;
    asio::io_context& io_;
    asio::ip::tcp::socket& socket_;
    mutable Stream stream_;  // OpenSSL's handle is read by the const looks
    std::string host_;
    std::string endpointText_;
    bool open_ = true;
    bool shaken_ = false;
    // Octets read by a look ahead, given out first by readSome.
    std::vector<uint8_t> pending_;
    size_t pendingAt_ = 0;
};

// The host of an endpoint as the name to check in a certificate and the
// SNI to send: IP literals are checked as addresses and send no SNI.
bool isIpLiteral(const std::string& host);

}  // namespace quorvel::orb
