// quorvel-cli against omniNames serving TLS, run as a program, with
// certificates the test makes: each configuration (SSL only, SSL and TCP;
// client certificates not asked for, asked for, required) reached by the
// root's IOR and by corbaloc:ssliop, with and without a client
// certificate; round trips of bind, list, resolve and unbind seen from a
// second client; the refusals (a certificate for another host, an unknown
// CA) as transport failures naming TLS; --tls-insecure; list -r across
// two TLS servers.
#include "tests/cli/cli_runner.hpp"
#include "tests/support/omninames_tls_server.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/test_certificates.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quorvel::test;

namespace {

class CliTlsOmniNames : public ::testing::Test {
protected:
    void SetUp() override {
        if (OmniNamesTlsServer::sslLibrary().empty()) {
            GTEST_SKIP() << "omniORB's SSL transport (libomniorb4-2) is not installed";
        }
    }

    OmniNamesTlsSetup setup(ClientCertificateCheck check, bool plainEndpoint) const {
        OmniNamesTlsSetup made;
        made.certificate = certificates_.server;
        made.caFile = certificates_.caFile;
        made.clientCheck = check;
        made.plainEndpoint = plainEndpoint;
        return made;
    }
    std::vector<std::string> trusting() const { return {"--tls-ca", certificates_.caFile}; }
    std::vector<std::string> presenting() const {
        return {"--tls-ca",  certificates_.caFile,    "--tls-cert", certificates_.client.cert,
                "--tls-key", certificates_.client.key};
    }
    static CliRun cli(const std::string& ns, const std::vector<std::string>& tls,
                      std::vector<std::string> command,
                      const std::vector<std::string>& environment = {}) {
        std::vector<std::string> args{"--ns", ns, "--timeout", "5000"};
        args.insert(args.end(), tls.begin(), tls.end());
        args.insert(args.end(), command.begin(), command.end());
        return runCli(args, environment, std::chrono::seconds(30));
    }

    TempFolder folder_;
    const TestCertificates certificates_{folder_.path()};
};

// Each configuration, each way of naming the server: a context bound by
// one client is listed and resolved by a second one (reaching the server
// the other way, its trust anchors from QUORVEL_TLS_CA), then unbound by
// the first and gone for the second. Where omniNames requires a client
// certificate, a client without one is refused before any GIOP (exit 3).
TEST_F(CliTlsOmniNames, EachConfigurationTakesRoundTripsFromTwoClients) {
    struct Row {
        const char* name;
        ClientCertificateCheck check;
        bool plainEndpoint;
        bool withCertificate;
        bool refused;
    };
    const Row rows[] = {
        {"SSL only, no client certificate asked", ClientCertificateCheck::None, false, false,
         false},
        {"SSL and TCP, no client certificate asked", ClientCertificateCheck::None, true, false,
         false},
        {"SSL only, not asked, given anyway", ClientCertificateCheck::None, false, true, false},
        {"SSL only, asked, none given", ClientCertificateCheck::Peer, false, false, false},
        {"SSL only, asked, given", ClientCertificateCheck::Peer, false, true, false},
        {"SSL and TCP, required, given", ClientCertificateCheck::Required, true, true, false},
        {"SSL and TCP, required, none given", ClientCertificateCheck::Required, true, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const OmniNamesTlsServer server(setup(row.check, row.plainEndpoint));
        const std::vector<std::string> first = row.withCertificate ? presenting() : trusting();
        std::vector<std::string> environment{"QUORVEL_TLS_CA=" + certificates_.caFile};
        if (row.withCertificate) {
            environment.push_back("QUORVEL_TLS_CERT=" + certificates_.client.cert);
            environment.push_back("QUORVEL_TLS_KEY=" + certificates_.client.key);
        }
        const std::string byIor = server.rootIor();
        const std::string byUrl = server.corbaloc();

        const CliRun bound = cli(byIor, first, {"bind-new-context", "over-tls"});
        if (row.refused) {
            EXPECT_EQ(bound.exitCode, 3) << bound.err;
            EXPECT_NE(bound.err.find("certificate required"), std::string::npos) << bound.err;
            EXPECT_NE(bound.err.find("--tls-cert"), std::string::npos) << bound.err;
            const CliRun second = cli(byUrl, {}, {"list"}, {environment.front()});
            EXPECT_EQ(second.exitCode, 3) << second.err;
            continue;
        }
        ASSERT_EQ(bound.exitCode, 0) << bound.err;
        const CliRun listed = cli(byUrl, {}, {"list"}, environment);
        EXPECT_EQ(listed.exitCode, 0) << listed.err;
        EXPECT_NE(listed.out.find("over-tls"), std::string::npos) << listed.out;
        const CliRun resolved = cli(byUrl, {}, {"-q", "resolve", "over-tls"}, environment);
        EXPECT_EQ(resolved.exitCode, 0) << resolved.err;
        EXPECT_EQ(resolved.out.rfind("IOR:", 0), 0u) << resolved.out;

        const CliRun unbound = cli(byIor, first, {"unbind", "over-tls"});
        EXPECT_EQ(unbound.exitCode, 0) << unbound.err;
        const CliRun gone = cli(byUrl, {}, {"resolve", "over-tls"}, environment);
        EXPECT_EQ(gone.exitCode, 1) << gone.err;
        EXPECT_NE(gone.err.find("NotFound"), std::string::npos) << gone.err;
    }
}

// Refusals are transport failures (exit 3) naming TLS and the reason, on
// standard error only: never a fallback to omniNames' open TCP port,
// which would answer a plain request.
TEST_F(CliTlsOmniNames, RefusalsNameTlsAndNeverFallBackToThePlainPort) {
    OmniNamesTlsSetup wrongName = setup(ClientCertificateCheck::None, true);
    wrongName.certificate = certificates_.wrongName;
    const OmniNamesTlsServer misnamed(wrongName);
    const OmniNamesTlsServer trusted(setup(ClientCertificateCheck::None, true));
    struct Row {
        const char* name;
        const OmniNamesTlsServer* server;
        std::vector<std::string> tls;
        std::vector<std::string> says;
    };
    const Row rows[] = {
        {"a certificate for another host",
         &misnamed,
         trusting(),
         {"TLS handshake", "host name mismatch", "the reference requires TLS"}},
        {"no trust anchors: the system's store knows not the test's CA",
         &trusted,
         {},
         {"TLS handshake", "unknown CA", "--tls-ca", "the reference requires TLS"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CliRun run = cli(row.server->rootIor(), row.tls, {"list"});
        EXPECT_EQ(run.exitCode, 3) << run.err;
        EXPECT_EQ(run.out, "");
        for (const std::string& part : row.says) {
            EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
        }
        // The plain port itself answers a plain client: it was open all along.
        const CliRun plain =
            cli("127.0.0.1:" + std::to_string(row.server->plainPort()), {}, {"list"});
        EXPECT_EQ(plain.exitCode, 0) << plain.err;
    }
}

// --tls-insecure reaches a server whose certificate names another host,
// and says so once, on standard error; the listing on standard output is
// the same as a verified client's.
TEST_F(CliTlsOmniNames, InsecureReachesAnUnverifiableServerAndSaysSoOnce) {
    OmniNamesTlsSetup wrongName = setup(ClientCertificateCheck::None, false);
    wrongName.certificate = certificates_.wrongName;
    const OmniNamesTlsServer server(wrongName);
    ASSERT_EQ(cli(server.corbaloc(), {"--tls-insecure"}, {"bind-new-context", "a"}).exitCode, 0);
    ASSERT_EQ(cli(server.corbaloc(), {"--tls-insecure"}, {"bind-new-context", "b"}).exitCode, 0);
    for (const std::vector<std::string>& insecure :
         {std::vector<std::string>{"--tls-insecure"}, std::vector<std::string>{}}) {
        const std::vector<std::string> environment =
            insecure.empty() ? std::vector<std::string>{"QUORVEL_TLS_INSECURE=1"}
                             : std::vector<std::string>{};
        const CliRun run = cli(server.rootIor(), insecure, {"list"}, environment);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("a"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("b"), std::string::npos) << run.out;
        EXPECT_EQ(occurrences(run.err, "TLS verification is off"), 1u) << run.err;
        EXPECT_EQ(run.out.find("TLS"), std::string::npos) << run.out;
    }
}

// list -r follows a context bound on one TLS server into another, with
// the same TLS settings on every call.
TEST_F(CliTlsOmniNames, RecursiveListFollowsContextsAcrossTlsServers) {
    const OmniNamesTlsServer outer(setup(ClientCertificateCheck::None, false));
    const OmniNamesTlsServer inner(setup(ClientCertificateCheck::Required, false));
    for (const char* name : {"deep", "deep/er"}) {
        ASSERT_EQ(cli(inner.corbaloc(), presenting(), {"bind-new-context", name}).exitCode, 0);
    }
    const CliRun innerRoot = cli(inner.corbaloc(), presenting(), {"-q", "resolve", "deep"});
    ASSERT_EQ(innerRoot.exitCode, 0) << innerRoot.err;
    std::string ior = innerRoot.out;
    while (!ior.empty() && (ior.back() == '\n' || ior.back() == '\r')) ior.pop_back();
    ASSERT_EQ(cli(outer.corbaloc(), presenting(), {"bind-context", "remote", ior}).exitCode, 0);

    const CliRun listed = cli(outer.rootIor(), presenting(), {"list", "-r"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find("remote"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("er"), std::string::npos) << listed.out;
    // Without a client certificate the inner server refuses its part.
    const CliRun anonymous = cli(outer.rootIor(), trusting(), {"list", "-r"});
    EXPECT_NE(anonymous.exitCode, 0);
    EXPECT_NE((anonymous.out + anonymous.err).find("certificate required"), std::string::npos)
        << anonymous.out << anonymous.err;
}

}  // namespace
