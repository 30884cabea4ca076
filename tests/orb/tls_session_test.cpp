// TLS sessions against the scripted TLS server: the handshake and the
// verification of the server, one row per server behaviour (what it does,
// what the caller sees, within what time), and GIOP octets through a
// session that stands.
#include "tests/support/byte_helpers.hpp"
#include "tests/support/expect_error.hpp"
#include "tests/support/scripted_tls_server.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/test_certificates.hpp"
#include "tests/support/tls_test_client.hpp"

#include "orb/base/orb_clock.hpp"
#include "orb/base/orb_system_exception.hpp"
#include "orb/giop/giop_message.hpp"
#include "orb/transport/orb_connection.hpp"
#include "orb/transport/tls_context.hpp"
#include "orb/transport/tls_session.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace quorvel::orb;
using namespace quorvel::test;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Beyond a deadline, what a refusal may take: thread wake-ups and the
// close of the socket.
constexpr auto kMargin = 1000ms;

Deadline deadlineAfter(std::chrono::milliseconds budget) {
    return Deadline::after(budget, OrbClock::steady());
}

struct HandshakeRow {
    const char* name;
    std::function<TlsServerSetup(const TestCertificates&)> server;
    std::function<TlsSettings(const TestCertificates&)> client;
    std::string host;     // what the certificate must name
    std::string refusal;  // empty: the handshake succeeds; else a part of the text
    SystemExceptionKind kind = SystemExceptionKind::TRANSIENT;
    uint32_t minor = OrbMinor::kTlsRefused;
    std::chrono::milliseconds budget = 3000ms;
};

TlsServerSetup presenting(const CertificateFiles& certificate) {
    TlsServerSetup setup;
    setup.certificate = certificate;
    return setup;
}

TlsSettings trusting(const TestCertificates& certificates) { return certificates.trustingCa(); }

// The good certificate, and a hostile handshake.
TlsServerSetup hostile(const TestCertificates& certificates, TlsHandshakeMode mode) {
    TlsServerSetup setup = presenting(certificates.server);
    setup.mode = mode;
    return setup;
}

TlsServerSetup askingForClientCertificate(const TestCertificates& certificates) {
    TlsServerSetup setup = presenting(certificates.server);
    setup.clientCaFile = certificates.caFile;
    return setup;
}

TEST(TlsSessionTest, HandshakeAndVerificationRefuseEachFaultNamingTlsAndTheEndpoint) {
    TempFolder folder;
    const TestCertificates certificates(folder.path());
    using C = const TestCertificates&;
    const HandshakeRow rows[] = {
        {"good certificate", [](C c) { return presenting(c.server); }, trusting, "127.0.0.1", ""},
        {"good certificate by host name", [](C c) { return presenting(c.server); }, trusting,
         "localhost", ""},
        {"certificate for another name", [](C c) { return presenting(c.wrongName); }, trusting,
         "127.0.0.1", "host name mismatch: the server's certificate does not name 127.0.0.1"},
        {"another name, reached by host name", [](C c) { return presenting(c.wrongName); },
         trusting, "localhost", "host name mismatch"},
        {"common name only, no subjectAltName", [](C c) { return presenting(c.commonNameOnly); },
         trusting, "127.0.0.1", "host name mismatch"},
        {"expired certificate", [](C c) { return presenting(c.expired); }, trusting, "127.0.0.1",
         "certificate expired"},
        {"certificate by an unknown CA", [](C c) { return presenting(c.byUnknownCa); }, trusting,
         "127.0.0.1", "unknown CA"},
        {"unknown CA names the option", [](C c) { return presenting(c.byUnknownCa); }, trusting,
         "127.0.0.1", "give its CA with --tls-ca"},
        {"unknown CA, verification skipped", [](C c) { return presenting(c.byUnknownCa); },
         [](C) {
             TlsSettings settings;
             settings.insecure = true;
             return settings;
         },
         "127.0.0.1", ""},
        {"client certificate required, none given", askingForClientCertificate, trusting,
         "127.0.0.1", "certificate required"},
        {"client certificate required and given", askingForClientCertificate,
         [](C c) {
             TlsSettings settings = c.trustingCa();
             settings.certFile = c.client.cert;
             settings.keyFile = c.client.encryptedKey;
             settings.keyPassFile = c.client.passPhraseFile;
             return settings;
         },
         "127.0.0.1", ""},
        {"TLS 1.0 and 1.1 only",
         [](C c) {
             TlsServerSetup setup = presenting(c.server);
             setup.oldProtocolsOnly = true;
             return setup;
         },
         trusting, "127.0.0.1", "protocol version"},
        {"closes during the handshake",
         [](C c) { return hostile(c, TlsHandshakeMode::CloseAtHello); }, trusting, "127.0.0.1",
         "the server closed the connection during the handshake"},
        {"never answers the handshake",
         [](C c) { return hostile(c, TlsHandshakeMode::NeverAnswer); }, trusting, "127.0.0.1",
         "the TLS handshake with 127.0.0.1:", SystemExceptionKind::TRANSIENT,
         OrbMinor::kConnectFailed, 400ms},
        {"half a ServerHello", [](C c) { return hostile(c, TlsHandshakeMode::HalfServerHello); },
         trusting, "127.0.0.1", "was not completed within 400 ms", SystemExceptionKind::TRANSIENT,
         OrbMinor::kConnectFailed, 400ms},
    };
    for (const HandshakeRow& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedTlsServer server(row.server(certificates));
        TlsTestClient client("127.0.0.1", server.port(), row.host, row.client(certificates));
        const auto start = Clock::now();
        const auto error = errorOf([&] { client.session->handshake(deadlineAfter(row.budget)); });
        const auto took = Clock::now() - start;
        EXPECT_LT(took, row.budget + kMargin);
        if (row.refusal.empty()) {
            EXPECT_FALSE(error) << error->what();
            EXPECT_TRUE(server.waitForHandshakes(1, 3s));
            continue;
        }
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), row.kind) << error->what();
        EXPECT_EQ(error->minor(), row.minor) << error->what();
        EXPECT_EQ(error->completed(), CompletionStatus::No);
        const std::string text = error->what();
        EXPECT_NE(text.find(row.refusal), std::string::npos) << text;
        EXPECT_NE(text.find("TLS"), std::string::npos) << text;
        EXPECT_NE(text.find(row.host + ":" + std::to_string(server.port())), std::string::npos)
            << text;
        EXPECT_EQ(server.giop().requests().size(), 0u) << "nothing of GIOP reached the server";
    }
}

TEST(TlsSessionTest, ClientCertificateIsPresentedOnlyWhenGiven) {
    TempFolder folder;
    const TestCertificates certificates(folder.path());
    ScriptedTlsServer server(askingForClientCertificate(certificates));
    TlsSettings settings = certificates.trustingCa();
    settings.certFile = certificates.client.keyAndCert;  // key and certificate in one file
    TlsTestClient client("127.0.0.1", server.port(), "127.0.0.1", settings);
    client.session->handshake(deadlineAfter(3000ms));
    ASSERT_TRUE(server.waitForHandshakes(1, 3s));
    EXPECT_EQ(server.clientCertificates(), 1);
}

TEST(TlsSessionTest, GiopOctetsGoBothWaysAndThePeersCloseIsSeen) {
    TempFolder folder;
    const TestCertificates certificates(folder.path());
    for (const std::string address : {"127.0.0.1", "::1"}) {
        SCOPED_TRACE(address);
        ScriptedTlsServer server(presenting(certificates.server), address);
        TlsTestClient client(address, server.port(), address, certificates.trustingCa());
        const Deadline deadline = deadlineAfter(3000ms);
        client.session->handshake(deadline);
        EXPECT_FALSE(client.session->peerClosed());
        EXPECT_EQ(client.session->protocol().rfind("TLSv1.", 0), 0u);

        const Bytes request = locateRequest("NameService");
        client.session->writeAll(request.data(), request.size(), deadline);
        Bytes reply;
        uint8_t buffer[256];
        while (reply.size() < kLocateReplySize) {  // a LocateReply: id and status
            const size_t got = client.session->readSome(buffer, sizeof buffer, deadline);
            ASSERT_GT(got, 0u);
            reply.insert(reply.end(), buffer, buffer + got);
        }
        ASSERT_TRUE(server.giop().waitForRequests(1, 3s));
        EXPECT_EQ(server.giop().requests()[0].key(), "NameService");
        EXPECT_EQ(reply[7], giop::kLocateReply);
        EXPECT_EQ(std::memcmp(reply.data(), "GIOP", 4), 0);

        server.giop().closeConnections();
        bool closed = false;
        for (int look = 0; look < 100 && !closed; ++look) {
            closed = client.session->peerClosed();
            if (!closed) std::this_thread::sleep_for(20ms);
        }
        EXPECT_TRUE(closed);
        EXPECT_EQ(client.session->readSome(buffer, sizeof buffer, deadline), 0u);
    }
}

TEST(TlsSessionTest, ReadOfASilentPeerEndsAtTheDeadline) {
    TempFolder folder;
    const TestCertificates certificates(folder.path());
    ScriptedTlsServer server(presenting(certificates.server));
    TlsTestClient client("127.0.0.1", server.port(), "127.0.0.1", certificates.trustingCa());
    client.session->handshake(deadlineAfter(3000ms));
    const Bytes request = locateRequest("x");
    const Deadline deadline = deadlineAfter(300ms);
    // A LocateRequest is answered by the server itself; nothing else comes.
    client.session->writeAll(request.data(), request.size(), deadline);
    uint8_t buffer[64];
    size_t got = 0;
    while (got < kLocateReplySize) got += client.session->readSome(buffer, sizeof buffer, deadline);
    const auto start = Clock::now();
    const auto error = errorOf([&] { client.session->readSome(buffer, sizeof buffer, deadline); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), SystemExceptionKind::TIMEOUT) << error->what();
    EXPECT_LT(Clock::now() - start, 300ms + kMargin);
}

// SNI names the host for a host name, and is not sent for an IP address.
TEST(TlsSessionTest, ServerNameIsSentForHostNamesOnly) {
    TempFolder folder;
    const TestCertificates certificates(folder.path());
    ScriptedTlsServer server(presenting(certificates.server));
    for (const std::string host : {"localhost", "127.0.0.1"}) {
        TlsTestClient client("127.0.0.1", server.port(), host, certificates.trustingCa());
        client.session->handshake(deadlineAfter(3000ms));
    }
    ASSERT_TRUE(server.waitForHandshakes(2, 3s));
    // The server may finish the two handshakes in either order.
    std::vector<std::string> names = server.serverNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"", "localhost"}));
}

// One context is shared by the sessions of every thread of an ORB.
TEST(TlsSessionTest, SessionsOnManyThreadsShareOneContext) {
    TempFolder folder;
    const TestCertificates certificates(folder.path());
    ScriptedTlsServer server(presenting(certificates.server));
    TlsSettings settings = certificates.trustingCa();
    settings.certFile = certificates.client.cert;
    settings.keyFile = certificates.client.key;
    const auto context = TlsContext::create(settings);
    constexpr int kThreads = 8;
    constexpr int kRounds = 3;
    std::atomic<int> answered{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < kRounds; ++round) {
                TlsTestClient client("127.0.0.1", server.port(), "127.0.0.1", context);
                const Deadline deadline = deadlineAfter(5000ms);
                client.session->handshake(deadline);
                const Bytes request = locateRequest("NameService");
                client.session->writeAll(request.data(), request.size(), deadline);
                uint8_t buffer[64];
                size_t got = 0;
                while (got < kLocateReplySize) {
                    const size_t n = client.session->readSome(buffer, sizeof buffer, deadline);
                    if (n == 0) break;
                    got += n;
                }
                if (got >= kLocateReplySize) ++answered;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(answered.load(), kThreads * kRounds);
    EXPECT_TRUE(server.waitForHandshakes(kThreads * kRounds, 5s));
}

}  // namespace
