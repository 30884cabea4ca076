// What a TLS connection of this ORB verifies and presents: the trust
// anchors, the client's certificate and key, and whether verification is
// skipped. Values given explicitly (the command line) come first, then the
// QUORVEL_TLS_* environment, then the system's default store of trust
// anchors. The same settings make the same TLS identity: connections with
// different settings are not shared.
#pragma once

#include "orb/base/orb_system_exception.hpp"

#include <exception>
#include <string>

namespace quorvel::orb {

struct TlsSettings {
    std::string caFile;       // PEM trust anchors (may hold several); empty: the system's store
    std::string certFile;     // PEM client certificate (chain); empty: none presented
    std::string keyFile;      // PEM private key of certFile; empty: taken from certFile
    std::string keyPassFile;  // file whose first line is the key's pass phrase; empty: none
    bool insecure = false;    // no verification of the peer at all

    bool operator==(const TlsSettings&) const = default;
    // Trust anchors were given (not the system's store): TLS is then used
    // for references that offer it without requiring it.
    bool trustAnchorsGiven() const { return !caFile.empty(); }
    bool presentsCertificate() const { return !certFile.empty(); }
    // Anything to load or to switch off: with nothing, a context only
    // reads the system's store, which no program needs until a TLS call.
    bool configured() const {
        return !caFile.empty() || !certFile.empty() || !keyFile.empty() || !keyPassFile.empty() ||
               insecure;
    }
};

// The names of the environment variables, for help texts and messages.
inline constexpr const char* kTlsCaVariable = "QUORVEL_TLS_CA";
inline constexpr const char* kTlsCertVariable = "QUORVEL_TLS_CERT";
inline constexpr const char* kTlsKeyVariable = "QUORVEL_TLS_KEY";
inline constexpr const char* kTlsKeyPassFileVariable = "QUORVEL_TLS_KEY_PASS_FILE";
inline constexpr const char* kTlsInsecureVariable = "QUORVEL_TLS_INSECURE";  // "1": insecure
// What insecure settings mean, for the warning each program gives once.
inline constexpr const char* kTlsInsecureConsequence =
    "servers are not authenticated, and anyone on the way can read and change what is sent";

// Each field of given that is empty taken from its environment variable;
// insecure when given says so or QUORVEL_TLS_INSECURE is "1".
TlsSettings resolveTlsSettings(const TlsSettings& given);

// A TLS file refused: BAD_PARAM (minor kTlsFile, completed NO) whose
// problem names the file ("the TLS key file "k.pem" holds no PEM PRIVATE
// KEY"), so that a program can report it as a usage error.
class TlsFileError : public OrbSystemException {
public:
    explicit TlsFileError(const std::string& problem);
    const std::string& problem() const { return problem_; }
    std::exception_ptr copy() const override { return std::make_exception_ptr(*this); }

private:
    std::string problem_;
};

// Refuses, before anything is sent, a named file that is missing or
// unreadable, and a certificate, key or trust anchor file that holds no PEM
// object: TlsFileError naming the file and what it was given as. A key without certificate, or a
// certificate without a key of its own or in its file, is refused likewise.
void checkTlsFiles(const TlsSettings& settings);

// The pass phrase: the first line of keyPassFile without its line end;
// empty when there is no such file. Raises as checkTlsFiles. Never logged.
std::string readKeyPassPhrase(const TlsSettings& settings);

}  // namespace quorvel::orb
