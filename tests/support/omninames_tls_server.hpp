// A real omniNames serving IIOP over TLS, for interoperation tests: omniORB's
// SSL transport (libomnisslTP4, preloaded) on a free loopback port, with
// the test's own certificates, optionally a plain TCP endpoint beside it
// or a second SSL endpoint. Stopped and removed with the object, as
// OmniNamesServer.
#pragma once

#include "tests/support/omninames_server.hpp"
#include "tests/support/test_certificates.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace quorvel::test {

// omniNames' -ORBsslVerifyMode: what it asks of a client's certificate.
enum class ClientCertificateCheck {
    None,      // "none": none asked for
    Peer,      // "peer": asked for, verified when given
    Required,  // "peer,fail": asked for and required
};

struct OmniNamesTlsSetup {
    CertificateFiles certificate;  // the server's (its keyAndCert file is given)
    std::string caFile;            // the CA its clients' certificates are verified against
    ClientCertificateCheck clientCheck = ClientCertificateCheck::None;
    bool plainEndpoint = false;  // a giop:tcp endpoint beside the SSL one
    std::string secondSslHost;   // not empty: a second SSL endpoint on this host
};

class OmniNamesTlsServer {
public:
    // Throws std::runtime_error when omniNames or omniORB's SSL transport
    // is missing, or omniNames does not come up.
    explicit OmniNamesTlsServer(const OmniNamesTlsSetup& setup);

    uint16_t sslPort() const { return server_->port(); }
    uint16_t secondSslPort() const { return secondSslPort_; }  // 0: none
    uint16_t plainPort() const { return plainPort_; }          // 0: none
    std::string host() const { return "127.0.0.1"; }
    // The root naming context as omniNames printed it.
    std::string rootIor() const { return server_->rootIor(); }
    // "corbaloc:ssliop:1.2@127.0.0.1:<ssl port>/<key>".
    std::string corbaloc(const std::string& key = "NameService") const;

    // The path of omniORB's SSL transport library; empty when not installed.
    static std::string sslLibrary();

private:
    uint16_t plainPort_ = 0;
    uint16_t secondSslPort_ = 0;
    std::unique_ptr<OmniNamesServer> server_;
};

}  // namespace quorvel::test
