// check's TLS group against omniNames serving TLS, started by the test
// with certificates it made: the verdicts omniNames gets in each
// configuration (naming/cli/README.md explains them), from the probes on
// its root reference, and from quorvel-cli check where the program can
// reach the root today (SSL and TCP).
#include "tests/cli/cli_runner.hpp"
#include "tests/support/omninames_tls_server.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/test_certificates.hpp"

#include "naming/check/tls_probes.hpp"
#include "orb/giop/orb_ior.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>

using namespace quorvel::naming::check;
using namespace quorvel::orb;
using namespace quorvel::test;

namespace {

using Verdicts = std::map<std::string, std::string>;

struct Configuration {
    const char* name;
    ClientCertificateCheck clientCheck;
    bool plainEndpoint;
    Verdicts deserved;
};

// Every configuration's IORs require 0x66 (a client certificate and TLS);
// omniNames refuses TLS 1.0 and 1.1, presents the certificate it is given
// (here one naming 127.0.0.1) and accepts static-RSA suites under TLS 1.2.
const Configuration kConfigurations[] = {
    {"SSL only, no client certificate asked for",
     ClientCertificateCheck::None,
     false,
     {{"tls.plain-refused", "PASS"},
      {"tls.client-cert-enforced", "FAIL"},
      {"tls.protocol-minimum", "PASS"},
      {"tls.certificate-host", "PASS"},
      {"tls.forward-secrecy", "INFO"}}},
    {"SSL only, a client certificate required",
     ClientCertificateCheck::Required,
     false,
     {{"tls.plain-refused", "PASS"},
      {"tls.client-cert-enforced", "PASS"},
      {"tls.protocol-minimum", "PASS"},
      {"tls.certificate-host", "PASS"},
      {"tls.forward-secrecy", "INFO"}}},
    {"SSL and TCP, a client certificate required",
     ClientCertificateCheck::Required,
     true,
     {{"tls.plain-refused", "FAIL"},  // the TCP port serves anyone in the clear
      {"tls.client-cert-enforced", "PASS"},
      {"tls.protocol-minimum", "PASS"},
      {"tls.certificate-host", "PASS"},
      {"tls.forward-secrecy", "INFO"}}},
    {"SSL and TCP, no client certificate asked for",
     ClientCertificateCheck::None,
     true,
     {{"tls.plain-refused", "FAIL"},
      {"tls.client-cert-enforced", "FAIL"},
      {"tls.protocol-minimum", "PASS"},
      {"tls.certificate-host", "PASS"},
      {"tls.forward-secrecy", "INFO"}}},
};

const std::map<std::string, CheckOutcome (*)(const TlsTarget&)> kProbes = {
    {"tls.plain-refused", probePlainRefused},
    {"tls.client-cert-enforced", probeClientCertEnforced},
    {"tls.protocol-minimum", probeProtocolMinimum},
    {"tls.certificate-host", probeCertificateHost},
    {"tls.forward-secrecy", probeForwardSecrecy},
};

OmniNamesTlsSetup setupOf(const Configuration& configuration, const TestCertificates& all) {
    OmniNamesTlsSetup setup;
    setup.certificate = all.server;
    setup.caFile = all.caFile;
    setup.clientCheck = configuration.clientCheck;
    setup.plainEndpoint = configuration.plainEndpoint;
    return setup;
}

TEST(CheckTlsOmniNames, ProbesGiveEachConfigurationItsVerdicts) {
    TempFolder folder;
    const TestCertificates certificates(folder.path());
    for (const Configuration& configuration : kConfigurations) {
        SCOPED_TRACE(configuration.name);
        const OmniNamesTlsServer server(setupOf(configuration, certificates));
        std::string why;
        std::optional<TlsTarget> target = tlsTargetOf(iorFromString(server.rootIor()), {}, why);
        ASSERT_TRUE(target) << why;
        target->timeout = std::chrono::milliseconds(5000);
        for (const auto& [id, probe] : kProbes) {
            const CheckOutcome outcome = probe(*target);
            EXPECT_EQ(verdictText(outcome.verdict), configuration.deserved.at(id))
                << id << ": " << outcome.detail;
        }
    }
}

// The program on the root's IOR, with the CA and a client certificate so
// that the root answers however the ORB routes the reference.
TEST(CheckTlsOmniNames, CheckOnSslAndTcpGivesTheSameVerdicts) {
    TempFolder folder;
    const TestCertificates certificates(folder.path());
    const Configuration& configuration = kConfigurations[2];
    const OmniNamesTlsServer server(setupOf(configuration, certificates));
    const CliRun run =
        runCli({"--ns", server.rootIor(), "--tls-ca", certificates.caFile, "--tls-cert",
                certificates.client.cert, "--tls-key", certificates.client.key, "--timeout", "5000",
                "check", "--json", "--only",
                "tls.plain-refused,tls.client-cert-enforced,tls.protocol-minimum,"
                "tls.certificate-host,tls.forward-secrecy"},
               {"QUORVEL_TLS_CA=", "QUORVEL_TLS_CERT=", "QUORVEL_TLS_KEY=",
                "QUORVEL_TLS_KEY_PASS_FILE=", "QUORVEL_TLS_INSECURE="});
    EXPECT_EQ(run.exitCode, 1) << run.err;  // tls.plain-refused FAILs
    const nlohmann::json document = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(document.is_object()) << run.out << run.err;
    Verdicts got;
    for (const auto& check : document["checks"]) {
        got[check["id"]] = check["verdict"];
        if (check["id"] == "tls.plain-refused") {
            const std::string detail = check["detail"];
            EXPECT_NE(detail.find("127.0.0.1:" + std::to_string(server.plainPort()) +
                                  ": a GIOP Reply, NO_EXCEPTION"),
                      std::string::npos)
                << detail;
        }
    }
    EXPECT_EQ(got, configuration.deserved);
}

}  // namespace
