#include "tests/support/test_certificates.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fstream>
#include <memory>
#include <stdexcept>

namespace quorvel::test {

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

void require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("TestCertificates: ") + what + " failed");
}

Key makeKey() {
    Key key(EVP_RSA_gen(2048), EVP_PKEY_free);
    require(key != nullptr, "RSA key generation");
    return key;
}

void addExtension(X509* cert, X509* authority, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, authority, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    require(extension != nullptr, "making an extension");
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

struct Subject {
    std::string commonName;
    std::string subjectAltName;  // empty: none
    bool authority = false;
    long notBeforeDays = -1;
    long notAfterDays = 365;
};

// Signs a certificate for key with signerKey (self-signed when authority is null).
Cert makeCertificate(const Subject& what, EVP_PKEY* key, X509* authority, EVP_PKEY* signerKey,
                     long serial) {
    Cert cert(X509_new(), X509_free);
    require(cert != nullptr, "X509_new");
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), what.notBeforeDays * 86400);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), what.notAfterDays * 86400);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Quorvel tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(what.commonName.c_str()), -1,
                               -1, 0);
    X509* signer = authority == nullptr ? cert.get() : authority;
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    if (what.authority) {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth,clientAuth");
    }
    if (!what.subjectAltName.empty()) {
        addExtension(cert.get(), signer, NID_subject_alt_name, what.subjectAltName.c_str());
    }
    require(X509_sign(cert.get(), signerKey == nullptr ? key : signerKey, EVP_sha256()) > 0,
            "signing");
    return cert;
}

using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

Bio openFile(const std::string& path) {
    Bio bio(BIO_new_file(path.c_str(), "w"), BIO_free);
    require(bio != nullptr, "opening a certificate file");
    return bio;
}

void writeCert(const std::string& path, X509* cert) {
    require(PEM_write_bio_X509(openFile(path).get(), cert) == 1, "writing a certificate");
}

CertificateFiles writeAll(const std::string& folder, const std::string& stem, X509* cert,
                          EVP_PKEY* key) {
    CertificateFiles files{folder + "/" + stem + ".pem", folder + "/" + stem + ".key",
                           folder + "/" + stem + "-key-and-cert.pem",
                           folder + "/" + stem + "-encrypted.key", folder + "/" + stem + ".pass"};
    writeCert(files.cert, cert);
    require(PEM_write_bio_PrivateKey(openFile(files.key).get(), key, nullptr, nullptr, 0, nullptr,
                                     nullptr) == 1,
            "writing a key");
    {
        Bio both = openFile(files.keyAndCert);
        require(PEM_write_bio_PrivateKey(both.get(), key, nullptr, nullptr, 0, nullptr, nullptr) ==
                        1 &&
                    PEM_write_bio_X509(both.get(), cert) == 1,
                "writing a key and certificate");
    }
    const std::string phrase = TestCertificates::kPassPhrase;
    require(PEM_write_bio_PKCS8PrivateKey(openFile(files.encryptedKey).get(), key,
                                          EVP_aes_256_cbc(), phrase.data(),
                                          static_cast<int>(phrase.size()), nullptr, nullptr) == 1,
            "writing an encrypted key");
    std::ofstream(files.passPhraseFile) << phrase << "\n";
    return files;
}

}  // namespace

TestCertificates::TestCertificates(const std::string& folder) {
    const char* loopback = "IP:127.0.0.1,IP:::1,DNS:localhost";
    const Key caKey = makeKey();
    const Key otherCaKey = makeKey();
    const Key serverKey = makeKey();
    const Key clientKey = makeKey();

    const Cert ca =
        makeCertificate({"Quorvel test CA", "", true, -1, 3650}, caKey.get(), nullptr, nullptr, 1);
    const Cert otherCa = makeCertificate({"Quorvel unknown CA", "", true, -1, 3650},
                                         otherCaKey.get(), nullptr, nullptr, 2);
    caFile = folder + "/ca.pem";
    otherCaFile = folder + "/other-ca.pem";
    writeCert(caFile, ca.get());
    writeCert(otherCaFile, otherCa.get());

    const auto byCa = [&](const Subject& what, long serial) {
        return makeCertificate(what, serverKey.get(), ca.get(), caKey.get(), serial);
    };
    server = writeAll(folder, "server", byCa({"127.0.0.1", loopback}, 10).get(), serverKey.get());
    wrongName =
        writeAll(folder, "wrong-name",
                 byCa({"elsewhere.invalid", "DNS:elsewhere.invalid"}, 11).get(), serverKey.get());
    expired = writeAll(folder, "expired", byCa({"127.0.0.1", loopback, false, -30, -1}, 12).get(),
                       serverKey.get());
    commonNameOnly =
        writeAll(folder, "common-name-only", byCa({"127.0.0.1", ""}, 13).get(), serverKey.get());
    byUnknownCa = writeAll(folder, "unknown-ca",
                           makeCertificate({"127.0.0.1", loopback}, serverKey.get(), otherCa.get(),
                                           otherCaKey.get(), 14)
                               .get(),
                           serverKey.get());
    client = writeAll(folder, "client",
                      makeCertificate({"quorvel-test-client", ""}, clientKey.get(), ca.get(),
                                      caKey.get(), 15)
                          .get(),
                      clientKey.get());
}

}  // namespace quorvel::test
