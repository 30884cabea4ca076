#include "tests/support/omninames_tls_server.hpp"

#include <glob.h>

#include <stdexcept>
#include <vector>

namespace quorvel::test {

namespace {

const char* verifyMode(ClientCertificateCheck check) {
    switch (check) {
    case ClientCertificateCheck::None: return "none";
    case ClientCertificateCheck::Peer: return "peer";
    case ClientCertificateCheck::Required: return "peer,fail";
    }
    return "none";
}

}  // namespace

std::string OmniNamesTlsServer::sslLibrary() {
    glob_t found{};
    std::string path;
    for (const char* pattern : {"/usr/lib/*/libomnisslTP4.so.2", "/usr/lib/*/libomnisslTP4.so*",
                                "/usr/lib/libomnisslTP4.so*"}) {
        if (::glob(pattern, 0, nullptr, &found) == 0 && found.gl_pathc > 0) {
            path = found.gl_pathv[0];
        }
        ::globfree(&found);
        if (!path.empty()) break;
    }
    return path;
}

OmniNamesTlsServer::OmniNamesTlsServer(const OmniNamesTlsSetup& setup) {
    const std::string library = sslLibrary();
    if (library.empty()) {
        throw std::runtime_error(
            "omniORB's SSL transport (libomnisslTP4, package libomniorb4-2) was not found");
    }
    OmniNamesLaunch launch;
    launch.endpoints = [this, setup](uint16_t port) {
        std::vector<std::string> endpoints = {"giop:ssl:127.0.0.1:" + std::to_string(port)};
        if (!setup.secondSslHost.empty()) {
            secondSslPort_ = freeLoopbackPort();
            endpoints.push_back("giop:ssl:" + setup.secondSslHost + ":" +
                                std::to_string(secondSslPort_));
        }
        if (setup.plainEndpoint) {
            plainPort_ = freeLoopbackPort();
            endpoints.push_back("giop:tcp:127.0.0.1:" + std::to_string(plainPort_));
        }
        return endpoints;
    };
    // Without a key password omniORB loads no key, even an unencrypted one.
    launch.arguments = {"-ORBsslCAFile",      setup.caFile,
                        "-ORBsslKeyFile",     setup.certificate.keyAndCert,
                        "-ORBsslKeyPassword", "unused",
                        "-ORBsslVerifyMode",  verifyMode(setup.clientCheck)};
    launch.environment = {"LD_PRELOAD=" + library};
    server_ = std::make_unique<OmniNamesServer>(std::move(launch));
}

std::string OmniNamesTlsServer::corbaloc(const std::string& key) const {
    return "corbaloc:ssliop:1.2@" + host() + ":" + std::to_string(sslPort()) + "/" + key;
}

}  // namespace quorvel::test
