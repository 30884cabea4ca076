// omniNames serving TLS, started by the test with certificates it made:
// the launcher brings it up in each configuration, its root reference
// carries the SSL component, and the ORB's TLS session reaches it (and is
// refused where omniNames requires a client certificate).
#include "tests/support/expect_error.hpp"
#include "tests/support/omninames_tls_server.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/test_certificates.hpp"
#include "tests/support/tls_test_client.hpp"

#include "orb/base/orb_clock.hpp"
#include "orb/giop/orb_ior.hpp"
#include "orb/giop/orb_ior_security.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace quorvel::orb;
using namespace quorvel::test;

namespace {

using namespace std::chrono_literals;

Deadline soon() { return Deadline::after(5000ms, OrbClock::steady()); }

// A LocateRequest for "NameService" over session: omniNames answers
// OBJECT_HERE (1).
uint32_t locateStatus(TlsSession& session) {
    const Bytes request = locateRequest("NameService");
    const Deadline deadline = soon();
    session.writeAll(request.data(), request.size(), deadline);
    Bytes reply;
    uint8_t buffer[256];
    while (reply.size() < kLocateReplySize) {
        const size_t got = session.readSome(buffer, sizeof buffer, deadline);
        if (got == 0) ADD_FAILURE() << "omniNames closed the connection";
        if (got == 0) return 0;
        reply.insert(reply.end(), buffer, buffer + got);
    }
    EXPECT_EQ(reply[7], giop::kLocateReply);
    const bool little = (reply[6] & giop::kFlagLittleEndian) != 0;
    OrbStream in(reply, little, giop::kHeaderSize);
    in.readUInt32();  // the request id
    return in.readUInt32();
}

// omniNames presenting certificate, its clients verified against the CA.
OmniNamesTlsSetup presenting(const CertificateFiles& certificate, const TestCertificates& all) {
    OmniNamesTlsSetup setup;
    setup.certificate = certificate;
    setup.caFile = all.caFile;
    return setup;
}

TEST(OmniNamesTls, EachConfigurationComesUpWithItsSslComponentAndTakesTls) {
    TempFolder folder;
    const TestCertificates certificates(folder.path());
    const struct {
        const char* name;
        ClientCertificateCheck check;
        bool plain;
        std::string secondHost;
    } rows[] = {
        {"SSL only", ClientCertificateCheck::None, false, ""},
        {"SSL and TCP, a client certificate verified when given", ClientCertificateCheck::Peer,
         true, ""},
        {"two SSL endpoints on two host names", ClientCertificateCheck::None, false, "localhost"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        OmniNamesTlsSetup setup = presenting(certificates.server, certificates);
        setup.clientCheck = row.check;
        setup.plainEndpoint = row.plain;
        setup.secondSslHost = row.secondHost;
        const OmniNamesTlsServer server(setup);

        const auto profile = iorFromString(server.rootIor()).iiopProfile();
        ASSERT_TRUE(profile);
        EXPECT_EQ(profile->endpoint.port, server.plainPort());  // 0 when SSL only
        const ProfileSecurity security = profileSecurity(*profile);
        ASSERT_FALSE(security.ssl.empty());
        EXPECT_EQ(security.ssl[0].port, server.sslPort());
        EXPECT_EQ(security.ssl[0].targetRequires, 0x66);
        const ProfileRoute route = routeProfile(*profile, false);
        EXPECT_TRUE(route.tlsRequired) << route.reason;
        ASSERT_FALSE(route.endpoints.empty());
        EXPECT_EQ(route.endpoints[0], (RoutedEndpoint{{"127.0.0.1", server.sslPort()}, true}));
        if (!row.secondHost.empty()) {
            ASSERT_TRUE(security.mechanisms);
            EXPECT_EQ(route.endpoints.back(),
                      (RoutedEndpoint{{row.secondHost, server.secondSslPort()}, true}));
        }

        TlsTestClient client("127.0.0.1", server.sslPort(), "127.0.0.1", certificates.trustingCa());
        client.session->handshake(soon());
        EXPECT_EQ(locateStatus(*client.session), 1u);
    }
}

TEST(OmniNamesTls, RequiredClientCertificateIsRefusedWithoutAndTakenWith) {
    TempFolder folder;
    const TestCertificates certificates(folder.path());
    OmniNamesTlsSetup setup = presenting(certificates.server, certificates);
    setup.clientCheck = ClientCertificateCheck::Required;
    setup.plainEndpoint = true;
    const OmniNamesTlsServer server(setup);

    const TlsSettings anonymous = certificates.trustingCa();
    TlsTestClient refused("127.0.0.1", server.sslPort(), "127.0.0.1", anonymous);
    const auto error = errorOf([&] { refused.session->handshake(soon()); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), SystemExceptionKind::TRANSIENT);
    EXPECT_NE(std::string(error->what()).find("certificate required"), std::string::npos)
        << error->what();

    TlsSettings identified = anonymous;
    identified.certFile = certificates.client.cert;
    identified.keyFile = certificates.client.key;
    TlsTestClient taken("127.0.0.1", server.sslPort(), "127.0.0.1", identified);
    taken.session->handshake(soon());
    EXPECT_EQ(locateStatus(*taken.session), 1u);
}

TEST(OmniNamesTls, ItsCertificateIsCheckedAgainstTheNameReached) {
    TempFolder folder;
    const TestCertificates certificates(folder.path());
    const OmniNamesTlsServer server(presenting(certificates.wrongName, certificates));
    TlsTestClient client("127.0.0.1", server.sslPort(), "127.0.0.1", certificates.trustingCa());
    const auto error = errorOf([&] { client.session->handshake(soon()); });
    ASSERT_TRUE(error);
    EXPECT_NE(std::string(error->what()).find("host name mismatch"), std::string::npos)
        << error->what();
}

}  // namespace
