// The OpenSSL context (asio::ssl::context) that every TLS connection of one
// ORB with one TlsSettings is made from: TLS 1.2 at least, the peer's
// chain and dates verified against the trust anchors (unless insecure),
// the client certificate and key loaded once. Made once and shared; read
// by any number of sessions at once.
#pragma once

#include "orb/transport/tls_settings.hpp"

#include <asio/ssl.hpp>

#include <memory>

namespace quorvel::orb {

class TlsContext {
public:
    // Checks the files (checkTlsFiles) and loads them. A file that OpenSSL
    // cannot load (a key whose pass phrase is wrong, a key that does not
    // match the certificate) raises TlsFileError naming the file and
    // OpenSSL's reason.
    static std::shared_ptr<const TlsContext> create(const TlsSettings& settings);

    const TlsSettings& settings() const { return settings_; }
    // For asio::ssl::stream; OpenSSL's context is safe to share between
    // sessions once loaded.
    asio::ssl::context& native() const { return context_; }

    // The index of the per-connection flag "the server asked for a client
    // certificate and none was given" in OpenSSL's SSL object (ex data).
    static int certificateRequestedIndex();

    explicit TlsContext(const TlsSettings& settings);

private:
    TlsSettings settings_;
    mutable asio::ssl::context context_;
};

}  // namespace quorvel::orb
