// The scripted GIOP server's exchange over TLS, on a loopback port of its
// own: each accepted connection does the TLS handshake the test chose
// (with a certificate, asking for a client certificate, speaking only old
// protocols, or hostile: closing, never answering, half a ServerHello),
// then carries the decrypted octets to a ScriptedGiopServer and back, so
// that the scripts, replies and records are that server's.
#pragma once

#include "tests/support/scripted_giop_server.hpp"
#include "tests/support/test_certificates.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::test {

// What the server does when a client connects.
enum class TlsHandshakeMode {
    Serve,            // a real handshake, then the GIOP exchange
    CloseAtHello,     // reads the ClientHello, then closes the connection
    NeverAnswer,      // reads the ClientHello and answers nothing, ever
    HalfServerHello,  // answers with the first octets of a ServerHello record only
};

struct TlsServerSetup {
    CertificateFiles certificate;  // presented by the server
    TlsHandshakeMode mode = TlsHandshakeMode::Serve;
    // Not empty: a client certificate by this CA is asked for and required.
    std::string clientCaFile;
    // Only TLS 1.0 and 1.1 spoken (below what a client should accept).
    bool oldProtocolsOnly = false;
    // Only TLS 1.2, with static-RSA suites offered beside the others.
    bool tls12Only = false;
    // No suite without forward secrecy (static RSA key exchange refused).
    bool forwardSecrecyOnly = false;
};

class ScriptedTlsServer {
public:
    explicit ScriptedTlsServer(TlsServerSetup setup, const std::string& bindAddress = "127.0.0.1");
    ~ScriptedTlsServer();
    ScriptedTlsServer(const ScriptedTlsServer&) = delete;
    ScriptedTlsServer& operator=(const ScriptedTlsServer&) = delete;

    // The scripts and the requests recorded.
    ScriptedGiopServer& giop() { return giop_; }
    uint16_t port() const { return port_; }
    const std::string& host() const { return host_; }
    // "corbaloc:ssliop:<version>@<host>:<port>/<key>".
    std::string corbaloc(const std::string& key, const std::string& version = "1.2") const;

    // Handshakes completed, and of them those with a client certificate.
    // The client may finish its side before the server: waitForHandshakes
    // waits (bounded) until count are done.
    int handshakes() const { return handshakes_.load(); }
    bool waitForHandshakes(int count, std::chrono::milliseconds timeout) const;
    int clientCertificates() const { return clientCertificates_.load(); }
    // The SNI of each completed handshake, in order ("" when none was sent).
    std::vector<std::string> serverNames() const;
    // Connections accepted, whatever became of them.
    int connectionsAccepted() const { return accepted_.load(); }

private:
    struct Impl;
    ScriptedGiopServer giop_;
    std::unique_ptr<Impl> impl_;
    std::string host_;
    uint16_t port_ = 0;
    std::atomic<int> handshakes_{0};
    std::atomic<int> clientCertificates_{0};
    std::atomic<int> accepted_{0};
};

}  // namespace quorvel::test
