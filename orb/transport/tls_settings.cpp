#include "orb/transport/tls_settings.hpp"

#include "orb/base/orb_system_exception.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace quorvel::orb {

namespace {

// Files larger than this are no PEM file a user meant.
constexpr std::streamsize kMostFileSize = std::streamsize{4} * 1024 * 1024;

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

[[noreturn]] void refuseFile(const std::string& role, const std::string& path,
                             const std::string& why) {
    throw TlsFileError("the TLS " + role + " file \"" + path + "\" " + why);
}

std::string readWhole(const std::string& role, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) refuseFile(role, path, std::string("cannot be read: ") + std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) refuseFile(role, path, "cannot be read");
    std::string whole = text.str();
    if (static_cast<std::streamsize>(whole.size()) > kMostFileSize) {
        refuseFile(role, path, "is larger than 4 MiB");
    }
    return whole;
}

// A PEM object whose label ends in label ("CERTIFICATE", "PRIVATE KEY"),
// with its end line.
bool holdsPem(const std::string& text, const std::string& label) {
    for (size_t at = text.find("-----BEGIN "); at != std::string::npos;
         at = text.find("-----BEGIN ", at + 1)) {
        const size_t close = text.find("-----", at + 11);
        if (close == std::string::npos) return false;
        const std::string name = text.substr(at + 11, close - at - 11);
        if (name.size() >= label.size() &&
            name.compare(name.size() - label.size(), label.size(), label) == 0 &&
            text.find("-----END " + name + "-----", close) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void checkPemFile(const std::string& role, const std::string& path, const std::string& label) {
    if (!holdsPem(readWhole(role, path), label)) {
        refuseFile(role, path, "holds no PEM " + label);
    }
}

}  // namespace

TlsFileError::TlsFileError(const std::string& problem)
    : OrbSystemException(SystemExceptionKind::BAD_PARAM, OrbMinor::kTlsFile, CompletionStatus::No,
                         problem),
      problem_(problem) {}

TlsSettings resolveTlsSettings(const TlsSettings& given) {
    TlsSettings settings = given;
    const auto orEnvironment = [](std::string& field, const char* variable) {
        if (field.empty()) field = environmentValue(variable);
    };
    orEnvironment(settings.caFile, kTlsCaVariable);
    orEnvironment(settings.certFile, kTlsCertVariable);
    orEnvironment(settings.keyFile, kTlsKeyVariable);
    orEnvironment(settings.keyPassFile, kTlsKeyPassFileVariable);
    settings.insecure = given.insecure || environmentValue(kTlsInsecureVariable) == "1";
    return settings;
}

void checkTlsFiles(const TlsSettings& settings) {
    if (!settings.caFile.empty()) checkPemFile("trust anchor", settings.caFile, "CERTIFICATE");
    if (!settings.keyFile.empty() && settings.certFile.empty()) {
        refuseFile("key", settings.keyFile, "is given without a client certificate");
    }
    if (!settings.certFile.empty()) {
        checkPemFile("client certificate", settings.certFile, "CERTIFICATE");
        // Without a key file of its own the key is in the certificate's file.
        if (settings.keyFile.empty()) {
            checkPemFile("client certificate and key", settings.certFile, "PRIVATE KEY");
        } else {
            checkPemFile("key", settings.keyFile, "PRIVATE KEY");
        }
    }
    if (!settings.keyPassFile.empty()) readWhole("key pass phrase", settings.keyPassFile);
}

std::string readKeyPassPhrase(const TlsSettings& settings) {
    if (settings.keyPassFile.empty()) return {};
    const std::string whole = readWhole("key pass phrase", settings.keyPassFile);
    std::string line = whole.substr(0, whole.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace quorvel::orb
