// The TLS group's verdicts on the scripted TLS server: a faithful server
// passes each check, and each fault (plain IIOP served where TLS is
// required, TLS 1.0/1.1 accepted, no client certificate enforced while
// required, a certificate for another name, static-RSA suites, a hostile
// handshake) gets its verdict within the probes' deadline.
#include "naming/check/tls_probes.hpp"

#include "naming/check/tls_probe.hpp"
#include "orb/giop/orb_ior.hpp"
#include "orb/giop/orb_ior_security.hpp"
#include "tests/support/deadline_slack.hpp"
#include "tests/support/scripted_giop_server.hpp"
#include "tests/support/scripted_tls_server.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/test_certificates.hpp"

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

using namespace quorvel::naming::check;
using namespace quorvel::orb;
using namespace quorvel::test;

namespace {

using namespace std::chrono_literals;

// Every probe connection's deadline here; no row makes more than four.
constexpr std::chrono::milliseconds kProbeTimeout = 1500ms;
constexpr int kMostConnections = 4;

using Probe = CheckOutcome (*)(const TlsTarget&);

enum class Cert { Loopback, WrongName, CommonNameOnly };
// What listens at the reference's SSL port.
enum class AtSslPort { Tls, PlainGiop };
// What listens at the reference's IIOP port (0 in the reference: none).
enum class AtIiopPort { None, ServesPlain, RefusesPlain };

// The options every reference of omniNames requires: Integrity,
// Confidentiality, EstablishTrustInTarget, EstablishTrustInClient.
constexpr uint16_t kOmniNamesOptions = 0x66;
constexpr uint16_t kNoClientTrust = 0x26;

struct Row {
    const char* what;
    Probe probe;
    Verdict verdict;
    const char* detail;  // part of the verdict's detail
    uint16_t targetRequires = kOmniNamesOptions;
    Cert cert = Cert::Loopback;
    AtSslPort atSsl = AtSslPort::Tls;
    AtIiopPort atIiop = AtIiopPort::None;
    TlsHandshakeMode mode = TlsHandshakeMode::Serve;
    bool requireClientCert = false;
    bool oldProtocolsOnly = false;
    bool tls12Only = false;
    bool forwardSecrecyOnly = false;
    const char* host = "127.0.0.1";
};

std::ostream& operator<<(std::ostream& out, const Row& row) { return out << row.what; }

const CertificateFiles& certificateOf(const TestCertificates& all, Cert cert) {
    switch (cert) {
    case Cert::WrongName: return all.wrongName;
    case Cert::CommonNameOnly: return all.commonNameOnly;
    case Cert::Loopback: break;
    }
    return all.server;
}

// A root reference as omniNames writes one: the IIOP port (0 when none)
// and one TAG_SSL_SEC_TRANS.
Ior referenceTo(const std::string& host, uint16_t iiopPort, uint16_t sslPort,
                uint16_t targetRequires) {
    IiopProfile profile;
    profile.major = 1;
    profile.minor = 2;
    profile.endpoint = {host, iiopPort};
    profile.objectKey = {'N', 'a', 'm', 'e', 'S', 'e', 'r', 'v', 'i', 'c', 'e'};
    profile.components.push_back(encodeSslSecTrans({kOmniNamesOptions, targetRequires, sslPort}));
    Ior ior;
    ior.typeId = "IDL:omg.org/CosNaming/NamingContextExt:1.0";
    ior.profiles.push_back(encodeIiopProfile(profile));
    return ior;
}

// _non_existent answered with false, as any name server would.
ScriptedReply serving(const RecordedRequest&) {
    return ScriptedReply::noException([](OrbStream& out) { out.writeBoolean(false); });
}
ScriptedReply refusing(const RecordedRequest&) {
    return ScriptedReply::systemException("IDL:omg.org/CORBA/NO_PERMISSION:1.0", 0, 1);
}

class TlsProbes : public testing::TestWithParam<Row> {
protected:
    TempFolder folder_;
    TestCertificates certificates_{folder_.path()};
};

TEST_P(TlsProbes, GiveTheirVerdictWithinTheDeadline) {
    const Row& row = GetParam();
    std::unique_ptr<ScriptedTlsServer> tls;
    std::unique_ptr<ScriptedGiopServer> plainAtSsl;
    std::unique_ptr<ScriptedGiopServer> plainAtIiop;
    uint16_t sslPort = 0;
    if (row.atSsl == AtSslPort::Tls) {
        TlsServerSetup setup;
        setup.certificate = certificateOf(certificates_, row.cert);
        setup.mode = row.mode;
        if (row.requireClientCert) setup.clientCaFile = certificates_.caFile;
        setup.oldProtocolsOnly = row.oldProtocolsOnly;
        setup.tls12Only = row.tls12Only;
        setup.forwardSecrecyOnly = row.forwardSecrecyOnly;
        tls = std::make_unique<ScriptedTlsServer>(setup, row.host);
        tls->giop().setHandler(serving);
        sslPort = tls->port();
    } else {
        plainAtSsl = std::make_unique<ScriptedGiopServer>(row.host);
        plainAtSsl->setHandler(serving);
        sslPort = plainAtSsl->port();
    }
    uint16_t iiopPort = 0;
    if (row.atIiop != AtIiopPort::None) {
        plainAtIiop = std::make_unique<ScriptedGiopServer>(row.host);
        plainAtIiop->setHandler(row.atIiop == AtIiopPort::ServesPlain ? serving : refusing);
        iiopPort = plainAtIiop->port();
    }

    std::string why;
    std::optional<TlsTarget> target =
        tlsTargetOf(referenceTo(row.host, iiopPort, sslPort, row.targetRequires), {}, why);
    ASSERT_TRUE(target) << why;
    target->timeout = kProbeTimeout;
    const auto start = std::chrono::steady_clock::now();
    const CheckOutcome outcome = row.probe(*target);
    const auto took = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(verdictText(outcome.verdict), std::string(verdictText(row.verdict)))
        << outcome.detail;
    EXPECT_NE(outcome.detail.find(row.detail), std::string::npos) << outcome.detail;
    EXPECT_LT(took, kProbeTimeout * kMostConnections + kDeadlineSlack);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TlsProbes,
    testing::Values(
        // tls.plain-refused
        Row{.what = "faithful TLS only: plain refused",
            .probe = probePlainRefused,
            .verdict = Verdict::Pass,
            .detail = "refused in the clear"},
        Row{.what = "plain IIOP answered at the SSL port",
            .probe = probePlainRefused,
            .verdict = Verdict::Fail,
            .detail = "served: 127.0.0.1:",
            .atSsl = AtSslPort::PlainGiop},
        Row{.what = "plain IIOP served at the open IIOP port, as omniNames with SSL and TCP",
            .probe = probePlainRefused,
            .verdict = Verdict::Fail,
            .detail = "a GIOP Reply, NO_EXCEPTION",
            .atIiop = AtIiopPort::ServesPlain},
        Row{.what = "the IIOP port answers NO_PERMISSION",
            .probe = probePlainRefused,
            .verdict = Verdict::Pass,
            .detail = "SYSTEM_EXCEPTION IDL:omg.org/CORBA/NO_PERMISSION:1.0",
            .atIiop = AtIiopPort::RefusesPlain},
        Row{.what = "TLS offered, not required: plain allowed",
            .probe = probePlainRefused,
            .verdict = Verdict::Skip,
            .detail = "does not require TLS",
            .targetRequires = 0,
            .atIiop = AtIiopPort::ServesPlain},
        // tls.client-cert-enforced
        Row{.what = "client certificate required and enforced",
            .probe = probeClientCertEnforced,
            .verdict = Verdict::Pass,
            .detail = "refused without a client certificate",
            .requireClientCert = true},
        Row{.what = "client certificate required by the reference, not by the server",
            .probe = probeClientCertEnforced,
            .verdict = Verdict::Fail,
            .detail = "a GIOP Reply, NO_EXCEPTION"},
        Row{.what = "no client certificate required",
            .probe = probeClientCertEnforced,
            .verdict = Verdict::Skip,
            .detail = "EstablishTrustInClient",
            .targetRequires = kNoClientTrust},
        // tls.protocol-minimum
        Row{.what = "TLS 1.2 and later only",
            .probe = probeProtocolMinimum,
            .verdict = Verdict::Pass,
            .detail = "TLS 1.1: "},
        Row{.what = "TLS 1.0 and 1.1 accepted",
            .probe = probeProtocolMinimum,
            .verdict = Verdict::Fail,
            .detail = "taken: TLS 1.0: TLSv1",
            .oldProtocolsOnly = true},
        Row{.what = "TLS 1.0 and 1.1 taken, then the missing client certificate refused",
            .probe = probeProtocolMinimum,
            .verdict = Verdict::Fail,
            .detail = "taken: TLS 1.0: a ServerHello, then TLS refused",
            .requireClientCert = true,
            .oldProtocolsOnly = true},
        Row{.what = "a server that never answers a handshake",
            .probe = probeProtocolMinimum,
            .verdict = Verdict::Pass,
            .detail = "no answer to the handshake within 1500 ms",
            .mode = TlsHandshakeMode::NeverAnswer},
        // tls.certificate-host
        Row{.what = "a certificate naming 127.0.0.1",
            .probe = probeCertificateHost,
            .verdict = Verdict::Pass,
            .detail = "IP:127.0.0.1"},
        Row{.what = "a certificate naming ::1, reached at ::1",
            .probe = probeCertificateHost,
            .verdict = Verdict::Pass,
            .detail = "[::1]:",
            .host = "::1"},
        Row{.what = "a certificate for another name",
            .probe = probeCertificateHost,
            .verdict = Verdict::Fail,
            .detail = "DNS:elsewhere.invalid",
            .cert = Cert::WrongName},
        Row{.what = "the host in the common name only",
            .probe = probeCertificateHost,
            .verdict = Verdict::Fail,
            .detail = "no subjectAltName",
            .cert = Cert::CommonNameOnly},
        Row{.what = "closed at the ClientHello",
            .probe = probeCertificateHost,
            .verdict = Verdict::Fail,
            .detail = "no handshake (",
            .mode = TlsHandshakeMode::CloseAtHello},
        Row{.what = "half a ServerHello",
            .probe = probeCertificateHost,
            .verdict = Verdict::Fail,
            .detail = "no handshake (no answer to the handshake within 1500 ms",
            .mode = TlsHandshakeMode::HalfServerHello},
        // tls.forward-secrecy
        Row{.what = "static-RSA suites accepted under TLS 1.2",
            .probe = probeForwardSecrecy,
            .verdict = Verdict::Info,
            .detail = "taken: TLSv1.2, AES128-GCM-SHA256",
            .tls12Only = true},
        Row{.what = "static-RSA taken, then the missing client certificate refused",
            .probe = probeForwardSecrecy,
            .verdict = Verdict::Info,
            .detail = "taken: a ServerHello, then TLS refused",
            .requireClientCert = true,
            .tls12Only = true},
        Row{.what = "forward secrecy only",
            .probe = probeForwardSecrecy,
            .verdict = Verdict::Pass,
            .detail = "refused: ",
            .forwardSecrecyOnly = true}),
    [](const testing::TestParamInfo<Row>& info) { return "row" + std::to_string(info.index); });

TEST(TlsTargetOf, SkipsAReferenceWithoutTlsAndPutsReachedAtFirst) {
    IiopProfile plain;
    plain.endpoint = {"127.0.0.1", 2809};
    plain.objectKey = {'k'};
    Ior ior;
    ior.profiles.push_back(encodeIiopProfile(plain));
    std::string why;
    EXPECT_FALSE(tlsTargetOf(ior, {}, why));
    EXPECT_NE(why.find("offers no TLS"), std::string::npos) << why;

    CorbalocAddress ssl;
    ssl.host = "127.0.0.1";
    ssl.port = 4433;
    ssl.tls = true;
    const std::optional<TlsTarget> reached =
        tlsTargetOf(referenceTo("127.0.0.1", 0, 5544, kOmniNamesOptions), {ssl}, why);
    ASSERT_TRUE(reached);
    ASSERT_EQ(reached->tlsEndpoints.size(), 2u);
    EXPECT_EQ(reached->tlsEndpoints[0].port, 4433);
    EXPECT_EQ(reached->tlsEndpoints[1].port, 5544);
    EXPECT_TRUE(reached->plainEndpoints.empty());
    EXPECT_TRUE(reached->tlsRequired);
}

}  // namespace

// What the local OpenSSL cannot offer is said before anything is sent:
// TLS 1.0 at the probe's security level 0 can be offered; at level 5 no
// suite is left for it, and the probe says so (the checks then SKIP).
TEST(TlsProbeContext, SaysWhenTheLocalLibraryCannotOfferAVersion) {
    const auto offered = probeContext(TLS1_VERSION, TLS1_VERSION, "ALL:@SECLEVEL=0");
    EXPECT_EQ(localRefusal(*offered, "TLS 1.0"), "");
    const auto refused = probeContext(TLS1_VERSION, TLS1_VERSION, "ALL");
    SSL_CTX_set_security_level(refused->native_handle(), 5);
    const std::string why = localRefusal(*refused, "TLS 1.0");
    EXPECT_NE(why.find("offers no cipher suite for TLS 1.0"), std::string::npos) << why;
}
