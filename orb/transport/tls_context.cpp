#include "orb/transport/tls_context.hpp"

#include "orb/base/orb_system_exception.hpp"

#include <openssl/ssl.h>

namespace quorvel::orb {

namespace {

// OpenSSL's reason for the failure of a load, in words.
std::string reasonOf(const asio::system_error& error) {
    const std::string what = error.code().message();
    return what.empty() ? "OpenSSL refused it" : what;
}

[[noreturn]] void refuseLoad(const std::string& role, const std::string& path,
                             const asio::system_error& error) {
    throw TlsFileError("the TLS " + role + " file \"" + path +
                       "\" could not be loaded: " + reasonOf(error));
}

// Called by OpenSSL when a server asks for a client certificate and the
// context has none: the session is marked, so that a refusal can say why.
int noClientCertificate(SSL* ssl, X509** /*certificate*/, EVP_PKEY** /*key*/) {
    SSL_set_ex_data(ssl, TlsContext::certificateRequestedIndex(), reinterpret_cast<void*>(1));
    return 0;  // none sent
}

}  // namespace

int TlsContext::certificateRequestedIndex() {
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

std::shared_ptr<const TlsContext> TlsContext::create(const TlsSettings& settings) {
    return std::make_shared<const TlsContext>(settings);
}

TlsContext::TlsContext(const TlsSettings& settings)
    : settings_(settings), context_(asio::ssl::context::tls_client) {
    checkTlsFiles(settings_);
    SSL_CTX* ctx = context_.native_handle();
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    context_.set_options(asio::ssl::context::default_workarounds |
                         asio::ssl::context::no_compression);
    certificateRequestedIndex();  // made before sessions run on several threads

    if (settings_.insecure) {
        context_.set_verify_mode(asio::ssl::verify_none);
    } else {
        context_.set_verify_mode(asio::ssl::verify_peer);
        if (settings_.trustAnchorsGiven()) {
            try {
                context_.load_verify_file(settings_.caFile);
            } catch (const asio::system_error& error) {
                refuseLoad("trust anchor", settings_.caFile, error);
            }
        } else {
            asio::error_code ignored;  // an empty store refuses every peer, saying so
            context_.set_default_verify_paths(ignored);
        }
    }

    if (settings_.presentsCertificate()) {
        const std::string keyFile =
            settings_.keyFile.empty() ? settings_.certFile : settings_.keyFile;
        const std::string passPhrase = readKeyPassPhrase(settings_);
        context_.set_password_callback(
            [passPhrase](std::size_t, asio::ssl::context::password_purpose) { return passPhrase; });
        try {
            context_.use_certificate_chain_file(settings_.certFile);
        } catch (const asio::system_error& error) {
            refuseLoad("client certificate", settings_.certFile, error);
        }
        // OpenSSL refuses a key of another certificate here ("key values
        // mismatch").
        try {
            context_.use_private_key_file(keyFile, asio::ssl::context::pem);
        } catch (const asio::system_error& error) {
            refuseLoad("key", keyFile, error);
        }
        // The pass phrase is needed no longer.
        context_.set_password_callback(
            [](std::size_t, asio::ssl::context::password_purpose) { return std::string(); });
    } else {
        SSL_CTX_set_client_cert_cb(ctx, noClientCertificate);
    }
}

}  // namespace quorvel::orb
