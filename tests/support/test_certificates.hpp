// Certificates made for a test with OpenSSL, written as PEM files into a
// folder of the test's own: a CA, server certificates for the loopback
// (127.0.0.1, ::1, localhost), one for another name, an expired one, one
// from a CA the client does not know, and a client certificate with a
// plain and a pass-phrase-protected key. RSA 2048 keys, as the servers
// tested against offer static-RSA suites with them.
#pragma once

#include "orb/transport/tls_settings.hpp"

#include <string>

namespace quorvel::test {

struct CertificateFiles {
    std::string cert;            // the certificate (PEM)
    std::string key;             // its private key (PEM, unencrypted)
    std::string keyAndCert;      // both in one file, as omniORB reads them
    std::string encryptedKey;    // the key under passPhrase (PKCS#8, AES-256)
    std::string passPhraseFile;  // one line: the pass phrase
};

class TestCertificates {
public:
    // Makes every certificate under folder (which must exist). Throws
    // std::runtime_error when OpenSSL fails.
    explicit TestCertificates(const std::string& folder);

    std::string caFile;            // the CA the tests trust
    std::string otherCaFile;       // a CA nobody is told to trust
    CertificateFiles server;       // SAN 127.0.0.1, ::1, localhost; by caFile
    CertificateFiles wrongName;    // SAN DNS elsewhere.invalid only; by caFile
    CertificateFiles expired;      // loopback SAN, ended yesterday; by caFile
    CertificateFiles byUnknownCa;  // loopback SAN; by otherCaFile
    CertificateFiles client;       // CN quorvel-test-client; by caFile
    // The server's certificate without subjectAltName, its common name
    // "127.0.0.1": accepted by a common-name fallback only.
    CertificateFiles commonNameOnly;

    // A client's settings that trust caFile and present no certificate.
    orb::TlsSettings trustingCa() const {
        orb::TlsSettings settings;
        settings.caFile = caFile;
        return settings;
    }

    static constexpr const char* kPassPhrase = "quorvel test pass phrase";
};

}  // namespace quorvel::test
