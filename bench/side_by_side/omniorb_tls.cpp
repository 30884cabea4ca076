#include "bench/side_by_side/omniorb_tls.hpp"

#include <omniORB4/CORBA.h>
#include <omniORB4/sslContext.h>

#include <cstdlib>
#include <stdexcept>

namespace quorvel::bench {

namespace {
std::string theCaFile;  // omniORB keeps the pointer
}  // namespace

void omniOrbUseTls(const std::string& caFile) {
    theCaFile = caFile;
    sslContext::certificate_authority_file = theCaFile.c_str();
    sslContext::verify_mode = SSL_VERIFY_PEER;
}

std::string requiredEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') throw std::runtime_error(std::string(name) + " unset");
    return value;
}

}  // namespace quorvel::bench
