#include "orb/transport/tls_session.hpp"

#include "orb/base/orb_system_exception.hpp"
#include "orb/transport/io_wait.hpp"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/socket.h>

namespace quorvel::orb {

namespace {

// How long a server that asked for a client certificate, and got none, is
// given to refuse it after the handshake (TLS 1.3 refuses only then).
constexpr std::chrono::milliseconds kRefusalWait{250};
// Octets read ahead by a look at the peer.
constexpr size_t kLookAhead = size_t{16} * 1024;

constexpr const char* kGiveCa = "; give its CA with --tls-ca (or QUORVEL_TLS_CA)";
constexpr const char* kGiveCertificate =
    "certificate required: the server requires a client certificate; give one with --tls-cert "
    "and --tls-key (or QUORVEL_TLS_CERT and QUORVEL_TLS_KEY)";

bool closedByPeer(const asio::error_code& error) {
    return error == asio::error::eof || error == asio::ssl::error::stream_truncated ||
           error == asio::error::connection_reset || error == asio::error::broken_pipe;
}

int sslReason(const asio::error_code& error) {
    if (error.category() != asio::error::get_ssl_category()) return 0;
    return ERR_GET_REASON(static_cast<unsigned long>(static_cast<unsigned int>(error.value())));
}

// The verification result in words, with what to do about it.
std::string verificationReason(long result, const std::string& host) {
    const std::string words = X509_verify_cert_error_string(result);
    switch (result) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        return "unknown CA: the server's certificate is not signed by a trusted authority (" +
               words + ")" + kGiveCa;
    case X509_V_ERR_CERT_HAS_EXPIRED: return "certificate expired (" + words + ")";
    case X509_V_ERR_CERT_NOT_YET_VALID: return "certificate not yet valid (" + words + ")";
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return "host name mismatch: the server's certificate does not name " + host +
               " in its subjectAltName";
    default: return "certificate verify failed (" + words + ")";
    }
}

}  // namespace

bool isIpLiteral(const std::string& host) {
    asio::error_code error;
    asio::ip::make_address(host, error);
    return !error;
}

TlsSession::TlsSession(std::shared_ptr<const TlsContext> context, asio::io_context& io,
                       asio::ip::tcp::socket& socket, std::string host, std::string endpointText)
    : context_(std::move(context)),
      io_(io),
      socket_(socket),
      stream_(socket_, context_->native()),
      host_(std::move(host)),
      endpointText_(std::move(endpointText)) {}

TlsSession::~TlsSession() {
    try {
        close();
    } catch (...) {
        // Closing only ends what is already lost; nothing to report.
        asio::error_code ignored;
        socket_.close(ignored);
    }
}

bool TlsSession::certificateRequested() const {
    return SSL_get_ex_data(stream_.native_handle(), TlsContext::certificateRequestedIndex()) !=
           nullptr;
}

std::string TlsSession::refusalReason(const asio::error_code& error) const {
    SSL* ssl = stream_.native_handle();
    const int reason = sslReason(error);
    if (reason == SSL_R_CERTIFICATE_VERIFY_FAILED) {
        return verificationReason(SSL_get_verify_result(ssl), host_);
    }
    if (reason == SSL_R_TLSV13_ALERT_CERTIFICATE_REQUIRED ||
        (certificateRequested() &&
         (reason == SSL_R_SSLV3_ALERT_HANDSHAKE_FAILURE ||
          reason == SSL_R_SSLV3_ALERT_BAD_CERTIFICATE || closedByPeer(error)))) {
        return kGiveCertificate;
    }
    if (reason == SSL_R_TLSV1_ALERT_PROTOCOL_VERSION || reason == SSL_R_UNSUPPORTED_PROTOCOL ||
        reason == SSL_R_WRONG_VERSION_NUMBER || reason == SSL_R_NO_PROTOCOLS_AVAILABLE) {
        return "protocol version: the server speaks no TLS 1.2 or later (" + error.message() + ")";
    }
    if (closedByPeer(error)) return "the server closed the connection during the handshake";
    return error.message();
}

void TlsSession::refuse(const std::string& why) {
    close();
    throwSystemException(SystemExceptionKind::TRANSIENT, OrbMinor::kTlsRefused,
                         CompletionStatus::No,
                         "the TLS handshake with " + endpointText_ + " failed: " + why);
}

void TlsSession::failBroken(const asio::error_code& error) {
    close();
    throwSystemException(SystemExceptionKind::COMM_FAILURE, OrbMinor::kConnectionLost,
                         CompletionStatus::Maybe,
                         closedByPeer(error)
                             ? "the TLS connection to " + endpointText_ + " was closed by the peer"
                             : "the TLS connection to " + endpointText_ +
                                   " failed: " + error.message());
}

void TlsSession::handshake(const Deadline& deadline) {
    SSL* ssl = stream_.native_handle();
    const bool ip = isIpLiteral(host_);
    if (!context_->settings().insecure) {
        // The name the connection was made to, in subjectAltName only.
        X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NEVER_CHECK_SUBJECT);
        const int named = ip ? X509_VERIFY_PARAM_set1_ip_asc(param, host_.c_str())
                             : SSL_set1_host(ssl, host_.c_str());
        if (named != 1) {
            ERR_clear_error();
            refuse("the host \"" + host_ + "\" cannot be checked against a certificate");
        }
    }
    if (!ip) SSL_set_tlsext_host_name(ssl, host_.c_str());

    bool done = false;
    asio::error_code error;
    stream_.async_handshake(asio::ssl::stream_base::client, [&](const asio::error_code& ec) {
        error = ec;
        done = true;
    });
    if (!runIoUntil(io_, socket_, done, deadline)) {
        close();
        deadline.raiseNotConnected("the TLS handshake with " + endpointText_ +
                                   " was not completed");
    }
    if (error) refuse(refusalReason(error));
    shaken_ = true;
    if (certificateRequested()) {
        awaitServerRecords(
            Deadline::earlierOf(Deadline::after(kRefusalWait, OrbClock::steady()), deadline));
    }
}

void TlsSession::startRead(uint8_t* data, size_t capacity, Transfer& transfer) {
    stream_.async_read_some(asio::buffer(data, capacity),
                            [&transfer](const asio::error_code& ec, size_t n) {
                                transfer.error = ec;
                                transfer.got = n;
                                transfer.done = true;
                            });
}

void TlsSession::finishNow(const bool& done) {
    io_.restart();
    io_.poll();
    if (done) return;
    asio::error_code ignored;
    socket_.cancel(ignored);
    io_.restart();
    while (!done) io_.run_one();
}

void TlsSession::awaitServerRecords(const Deadline& wait) {
    pending_.resize(kLookAhead);
    pendingAt_ = 0;
    Transfer transfer;
    startRead(pending_.data(), pending_.size(), transfer);
    const bool inTime = runIoUntil(io_, socket_, transfer.done, wait);
    pending_.resize(transfer.got);
    if (!inTime) return;  // no refusal came: the server took the handshake
    if (transfer.error && transfer.error != asio::error::operation_aborted) {
        refuse(refusalReason(transfer.error));
    }
}

void TlsSession::writeAll(const uint8_t* data, size_t count, const Deadline& deadline) {
    bool done = false;
    asio::error_code error;
    asio::async_write(stream_, asio::buffer(data, count), [&](const asio::error_code& ec, size_t) {
        error = ec;
        done = true;
    });
    if (!runIoUntil(io_, socket_, done, deadline)) {
        close();
        deadline.raiseNoReply(endpointText_);
    }
    if (error) failBroken(error);
}

size_t TlsSession::readSome(uint8_t* data, size_t capacity, const Deadline& deadline) {
    if (pendingAt_ < pending_.size()) {
        const size_t n = std::min(capacity, pending_.size() - pendingAt_);
        std::memcpy(data, pending_.data() + pendingAt_, n);
        pendingAt_ += n;
        return n;
    }
    Transfer transfer;
    startRead(data, capacity, transfer);
    if (!runIoUntil(io_, socket_, transfer.done, deadline)) {
        close();
        deadline.raiseNoReply(endpointText_);
    }
    if (transfer.error) {
        if (closedByPeer(transfer.error)) return 0;
        failBroken(transfer.error);
    }
    return transfer.got;
}

bool TlsSession::peerClosed() {
    if (!open_ || !socket_.is_open()) return true;
    if (pendingAt_ < pending_.size()) return false;
    uint8_t octet = 0;
    const ssize_t seen = ::recv(socket_.native_handle(), &octet, 1, MSG_PEEK | MSG_DONTWAIT);
    if (seen == 0) return true;
    if (seen < 0) return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
    // A record arrived: a close_notify, a session ticket or data. It is
    // read without waiting; data is kept for the next readSome.
    pending_.resize(kLookAhead);
    pendingAt_ = 0;
    Transfer transfer;
    startRead(pending_.data(), pending_.size(), transfer);
    finishNow(transfer.done);
    pending_.resize(transfer.got);
    if (transfer.error == asio::error::operation_aborted) return false;
    return static_cast<bool>(transfer.error);
}

void TlsSession::close() {
    if (!open_) return;
    open_ = false;
    pending_.clear();
    pendingAt_ = 0;
    if (shaken_ && socket_.is_open()) {
        // The close_notify goes out if it can at once; the peer's answer
        // is not awaited.
        bool done = false;
        stream_.async_shutdown([&](const asio::error_code&) { done = true; });
        finishNow(done);
    }
    asio::error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
}

std::string TlsSession::protocol() const { return SSL_get_version(stream_.native_handle()); }

std::string TlsSession::cipher() const {
    const char* name = SSL_get_cipher_name(stream_.native_handle());
    return name == nullptr ? std::string() : std::string(name);
}

}  // namespace quorvel::orb
