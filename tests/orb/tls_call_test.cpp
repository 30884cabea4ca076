// Calls over TLS through the whole ORB: the route each reference's
// security components choose (TLS when required, whatever fails; TLS when
// offered and trust anchors were given), forwards to references that
// require TLS, TLS connections reused and kept apart in the pool, the
// exchange's rules (the one resend, fragmented replies) over TLS, and many
// threads at once. The plain server beside the TLS one counts every
// connection, so "never in clear" is seen as no connection at all.
#include "tests/support/byte_helpers.hpp"
#include "tests/support/expect_error.hpp"
#include "tests/support/omninames_server.hpp"
#include "tests/support/scoped_environment.hpp"
#include "tests/support/scripted_giop_server.hpp"
#include "tests/support/scripted_tls_server.hpp"
#include "tests/support/security_components.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/test_certificates.hpp"

#include "orb/api/orb_core.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_clock.hpp"
#include "orb/base/orb_globals.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/base/orb_system_exception.hpp"
#include "orb/giop/giop_message.hpp"
#include "orb/giop/orb_ior.hpp"
#include "orb/giop/orb_ior_security.hpp"
#include "orb/invocation/orb_request.hpp"
#include "orb/transport/orb_connection_pool.hpp"
#include "orb/transport/tls_context.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace quorvel::orb;
using namespace quorvel::test;

namespace {

using namespace std::chrono_literals;
namespace Opt = AssociationOption;

// The certificates of every test here, made once.
const TestCertificates& certificates() {
    static TempFolder folder;
    static const TestCertificates made(folder.path());
    return made;
}

TlsServerSetup serving(const CertificateFiles& certificate) {
    TlsServerSetup setup;
    setup.certificate = certificate;
    return setup;
}

// A reference to key "k" at 127.0.0.1:iiopPort (GIOP 1.2) with components.
std::string referenceTo(uint16_t iiopPort, std::vector<TaggedComponent> components) {
    IiopProfile profile;
    profile.major = 1;
    profile.minor = 2;
    profile.endpoint = {"127.0.0.1", iiopPort};
    profile.objectKey = bytesOf("k");
    profile.components = std::move(components);
    Ior ior;
    ior.typeId = "IDL:Test/Thing:1.0";
    ior.profiles.push_back(encodeIiopProfile(profile));
    return iorToString(ior);
}

TaggedComponent ssl(uint16_t required, uint16_t port, uint16_t supports = 0x66) {
    return encodeSslSecTrans({supports, required, port});
}

// TAG_CSI_SEC_MECH_LIST of one mechanism: TAG_TLS_SEC_TRANS at addresses.
TaggedComponent mechanismList(uint16_t required, const std::vector<IiopEndpoint>& addresses) {
    return {kTagCsiSecMechList,
            mechList(false, {{kTagTlsSecTrans, tlsSecTrans(false, 0x66, required, addresses)}})};
}

std::shared_ptr<OrbCore> orbWith(const TlsSettings& tls,
                                 std::chrono::milliseconds deadline = 5000ms) {
    OrbSettings settings;
    settings.deadline = deadline;
    settings.tls = tls;
    return OrbCore::create(settings);
}

void call(const std::shared_ptr<OrbCore>& core, const std::string& reference) {
    const auto request = core->stringToObject(reference)->getObjRef()->createRequest("op", 0);
    request->invoke(false);
}

}  // namespace

// Each rule through a real call: a plain server and a TLS server side by
// side, the reference naming the plain port as its IIOP port (or 0) and
// the TLS port (or a closed one) in its security components.
TEST(TlsCalls, TheRouteFollowsTheReferenceAndTheTrustAnchors) {
    const TestCertificates& made = certificates();
    const uint16_t closed = freeLoopbackPort();
    enum class Goes { Tls, Plain, Fails };
    struct Row {
        const char* name;
        bool plainPortGiven;  // the IIOP port is the plain server's, else 0
        std::function<std::vector<TaggedComponent>(uint16_t tlsPort)> components;
        bool trustAnchors;  // the caller gave --tls-ca
        Goes goes;
        SystemExceptionKind error = SystemExceptionKind::TRANSIENT;
        std::string says = {};  // in the error's description
    };
    const Row rows[] = {
        {"Confidentiality required, plain port open: TLS", true,
         [](uint16_t port) { return std::vector{ssl(Opt::kConfidentiality, port)}; }, true,
         Goes::Tls},
        {"Integrity required, without trust anchors: still TLS (and unverifiable)", true,
         [](uint16_t port) { return std::vector{ssl(Opt::kIntegrity, port)}; }, false, Goes::Fails,
         SystemExceptionKind::TRANSIENT,
         "TLS was chosen because the reference requires TLS (Integrity)"},
        {"EstablishTrustInClient required, the SSL port closed: fails, never plain", true,
         [closed](uint16_t) { return std::vector{ssl(Opt::kEstablishTrustInClient, closed)}; },
         true, Goes::Fails, SystemExceptionKind::TRANSIENT,
         "TLS was chosen because the reference requires TLS (EstablishTrustInClient)"},
        {"IIOP port 0, nothing required: TLS", false,
         [](uint16_t port) { return std::vector{ssl(0, port)}; }, false, Goes::Fails,
         SystemExceptionKind::TRANSIENT,
         "TLS was chosen because the reference requires TLS (its IIOP port is 0)"},
        {"IIOP port 0, trusted: TLS", false,
         [](uint16_t port) { return std::vector{ssl(0, port)}; }, true, Goes::Tls},
        {"offered, not required, no trust anchors: plain", true,
         [](uint16_t port) { return std::vector{ssl(0, port)}; }, false, Goes::Plain},
        {"offered, not required, trust anchors given: TLS", true,
         [](uint16_t port) { return std::vector{ssl(Opt::kNoProtection, port)}; }, true, Goes::Tls},
        {"offered and anchored, the SSL port closed: fails, no plain fallback", true,
         [closed](uint16_t) { return std::vector{ssl(0, closed)}; }, true, Goes::Fails,
         SystemExceptionKind::TRANSIENT,
         "TLS was chosen because the reference offers TLS and trust anchors were given"},
        {"required, the SSL port closed, the mechanism list's address open: TLS there", true,
         [closed](uint16_t port) {
             return std::vector{ssl(Opt::kConfidentiality, closed),
                                mechanismList(Opt::kConfidentiality, {{"127.0.0.1", port}})};
         },
         true, Goes::Tls},
        {"required with no SSL port at all: no address to call", true,
         [](uint16_t) { return std::vector{ssl(Opt::kConfidentiality, 0)}; }, true, Goes::Fails,
         SystemExceptionKind::INV_OBJREF,
         "the reference requires TLS (Confidentiality) but gives no TLS address"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedGiopServer plain;
        ScriptedTlsServer tls(serving(made.server));
        const std::string reference =
            referenceTo(row.plainPortGiven ? plain.port() : 0, row.components(tls.port()));
        const auto core = orbWith(row.trustAnchors ? made.trustingCa() : TlsSettings{});
        const auto error = errorOf([&] { call(core, reference); });
        if (row.goes == Goes::Fails) {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->kind(), row.error) << error->what();
            EXPECT_NE(error->description().find(row.says), std::string::npos)
                << error->description();
        } else {
            EXPECT_FALSE(error) << error->what();
            const bool overTls = row.goes == Goes::Tls;
            EXPECT_EQ(tls.giop().requests().size(), overTls ? 1u : 0u);
            EXPECT_EQ(plain.requests().size(), overTls ? 0u : 1u);
        }
        if (row.goes != Goes::Plain) {
            EXPECT_EQ(plain.connectionCount(), 0) << "the plain port was never connected to";
        }
    }
}

// A refused verification (a certificate by an unknown CA, a wrong name) on
// a reference that requires TLS, with the plain port open and answering:
// the call fails naming TLS; the plain server sees no connection.
TEST(TlsCalls, ARefusedHandshakeNeverFallsBackToTheOpenPlainPort) {
    const TestCertificates& made = certificates();
    struct Row {
        const CertificateFiles* presented;
        std::string says;
    };
    const Row rows[] = {{&made.byUnknownCa, "give its CA with --tls-ca"},
                        {&made.wrongName, "host name mismatch"},
                        {&made.expired, "certificate expired"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.says);
        ScriptedGiopServer plain;
        ScriptedTlsServer tls(serving(*row.presented));
        const auto core = orbWith(made.trustingCa());
        const std::string reference =
            referenceTo(plain.port(), {ssl(Opt::kConfidentiality | Opt::kIntegrity, tls.port())});
        for (int attempt = 0; attempt < 2; ++attempt) {
            const auto error = errorOf([&] { call(core, reference); });
            ASSERT_TRUE(error);
            EXPECT_EQ(error->kind(), SystemExceptionKind::TRANSIENT);
            EXPECT_EQ(error->minor(), OrbMinor::kTlsRefused);
            EXPECT_EQ(error->completed(), CompletionStatus::No);
            EXPECT_NE(error->description().find(row.says), std::string::npos)
                << error->description();
            EXPECT_NE(error->description().find(
                          "the reference requires TLS (Integrity, Confidentiality)"),
                      std::string::npos)
                << error->description();
        }
        EXPECT_EQ(plain.connectionCount(), 0);
        EXPECT_TRUE(tls.giop().requests().empty());
    }
}

// A plain server forwards to a reference that requires TLS: the forward
// is followed over TLS, and calls stay there.
TEST(TlsCalls, AForwardToATlsOnlyReferenceGoesOverTls) {
    const TestCertificates& made = certificates();
    ScriptedGiopServer plain;
    ScriptedGiopServer trap;  // the forward's IIOP port: never to be used
    ScriptedTlsServer tls(serving(made.server));
    const Ior forward =
        iorFromString(referenceTo(trap.port(), {ssl(Opt::kConfidentiality, tls.port())}));
    plain.enqueue(ScriptedReply::withStatus(giop::kLocationForward,
                                            [forward](OrbStream& out) { writeIor(out, forward); }));
    const auto core = orbWith(made.trustingCa());
    const auto ref = core->stringToObject(plain.corbaloc("k"))->getObjRef();
    for (int i = 0; i < 3; ++i) ref->createRequest("op", 0)->invoke(false);
    EXPECT_EQ(plain.requests().size(), 1u);
    EXPECT_EQ(tls.giop().requests().size(), 3u);
    EXPECT_EQ(tls.handshakes(), 1) << "one TLS connection, reused";
    EXPECT_EQ(trap.connectionCount(), 0);
    EXPECT_EQ(ref->corbalocAddress(), "ssliop:1.2@127.0.0.1:" + std::to_string(tls.port()));
}

// The exchange's rules are the same over TLS: a reused connection that the
// server closed is replaced and the request sent once more; a fragmented
// reply is assembled; an answer past the cap is refused.
TEST(TlsCalls, ResendFragmentsAndTheCapHoldOverTls) {
    const TestCertificates& made = certificates();
    ScriptedTlsServer tls(serving(made.server));
    const auto core = orbWith(made.trustingCa());
    const auto ref = core->stringToObject(tls.corbaloc("k"))->getObjRef();
    ref->createRequest("op", 0)->invoke(false);

    // The server closes the idle connection; the next call takes a new one.
    tls.giop().closeConnections();
    ASSERT_TRUE(tls.giop().waitForOpenConnectionsAtMost(0, 2000ms));
    ref->createRequest("op", 0)->invoke(false);
    EXPECT_EQ(tls.giop().requests().size(), 2u);
    EXPECT_TRUE(tls.waitForHandshakes(2, 2000ms));

    // A reply cut into 64-octet fragments: the strings all arrive.
    const std::string text(5000, 'x');
    tls.giop().enqueue(ScriptedReply::noException([&](OrbStream& out) {
                           for (int i = 0; i < 20; ++i) out.writeString(text);
                       }).fragmented(64));
    const auto request = ref->createRequest("op", 0);
    request->invoke(false);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(request->replyStream().readString(), text);

    // A header announcing more than the cap.
    Bytes header = giop::buildEmptyMessage(2, giop::kReply);
    const auto size = static_cast<uint32_t>(giop::kDefaultMaxMessageSize + 1);
    std::memcpy(header.data() + 8, &size, sizeof size);
    tls.giop().enqueue(ScriptedReply::raw(header));
    const auto error = errorOf([&] { ref->createRequest("op", 0)->invoke(false); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), SystemExceptionKind::MARSHAL) << error->what();
}

// The pool keeps TLS connections apart from plain ones to the same
// endpoint and from TLS connections of other settings, and reuses a TLS
// connection of the same settings.
TEST(TlsCalls, ThePoolKeepsConnectionsApartByTransportAndTlsIdentity) {
    const TestCertificates& made = certificates();
    ScriptedTlsServer tls(serving(made.server));
    const IiopEndpoint endpoint{"127.0.0.1", tls.port()};
    const auto pool = ConnectionPool::create();
    const auto anchored = TlsContext::create(made.trustingCa());
    TlsSettings withCertificate = made.trustingCa();
    withCertificate.certFile = made.client.cert;
    withCertificate.keyFile = made.client.key;
    const auto presenting = TlsContext::create(withCertificate);
    const auto deadline = [] { return Deadline::after(5000ms, OrbClock::steady()); };
    const auto lease = [&](const std::shared_ptr<const TlsContext>& context) {
        return pool->lease(endpoint, CharCodeSet::Latin1, 4, deadline(), false, context);
    };

    const Connection* first = nullptr;
    {
        const ConnectionLease leased = lease(anchored);
        first = &*leased;
        EXPECT_TRUE(leased->tls());
    }
    {
        const ConnectionLease again = lease(anchored);
        EXPECT_EQ(&*again, first) << "the same settings reuse the connection";
    }
    {
        const ConnectionLease other = lease(presenting);
        EXPECT_NE(&*other, first) << "other settings get their own connection";
        EXPECT_TRUE(other->tls());
    }
    EXPECT_TRUE(tls.waitForHandshakes(2, 2000ms));
    {
        const ConnectionLease plain = lease(nullptr);
        EXPECT_NE(&*plain, first);
        EXPECT_FALSE(plain->tls());
    }
    for (int wait = 0; wait < 200 && tls.connectionsAccepted() < 3; ++wait) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(tls.connectionsAccepted(), 3);
    EXPECT_EQ(tls.handshakes(), 2) << "the plain connection did no handshake";
}

// Many threads through one reference over TLS at once: every call is
// answered, on at most the bound's connections.
TEST(TlsCalls, ManyThreadsShareTheTlsConnections) {
    const TestCertificates& made = certificates();
    ScriptedTlsServer tls(serving(made.server));
    tls.giop().setHandler([](const RecordedRequest&) {
        return ScriptedReply::noException([](OrbStream& out) { out.writeString("answer"); })
            .delayed(2ms);
    });
    const auto core = orbWith(made.trustingCa(), 10000ms);
    const auto ref = core->stringToObject(tls.corbaloc("k"))->getObjRef();
    constexpr int kThreads = 12;
    constexpr int kCalls = 15;
    std::atomic<int> answered{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kCalls; ++i) {
                try {
                    const auto request = ref->createRequest("op", 0);
                    request->invoke(false);
                    if (request->replyStream().readString() == "answer") ++answered;
                } catch (const OrbError&) {
                    ++failed;
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(answered.load(), kThreads * kCalls);
    EXPECT_EQ(failed.load(), 0);
    EXPECT_LE(tls.connectionsAccepted(), static_cast<int>(kDefaultConnectionsPerEndpoint));
    EXPECT_EQ(tls.giop().requests().size(), static_cast<size_t>(kThreads * kCalls));
}

// An ORB started by initOrb, as the console starts it, takes its TLS
// settings from QUORVEL_TLS_*: with the CA there, an ssliop address is
// reached; without, the same call is refused for the unknown CA.
TEST(TlsCalls, AnOrbStartedWithoutTlsSettingsTakesThemFromTheEnvironment) {
    const TestCertificates& made = certificates();
    ScriptedTlsServer tls(serving(made.server));
    const auto started = [] {
        return OrbGlobals::instance().initOrb("", "", "0", 258, "", "", "", 5000);
    };
    ScopedEnvironment environment;
    environment.set(kTlsCaVariable, made.caFile);
    const auto trusting = started();
    environment.set(kTlsCaVariable, std::nullopt);
    EXPECT_EQ(trusting->settings().tls.caFile, made.caFile);
    call(trusting, tls.corbaloc("k"));
    EXPECT_EQ(tls.giop().requests().size(), 1u);

    const auto error = errorOf([&] { call(started(), tls.corbaloc("k")); });
    ASSERT_TRUE(error);
    EXPECT_NE(error->description().find("unknown CA"), std::string::npos) << error->description();
}
