// Hostile peers on the scripted server, one row each: what the peer sends,
// what the caller must see, and within what time.
#include "tests/support/byte_helpers.hpp"
#include "tests/support/deadline_slack.hpp"
#include "tests/support/expect_error.hpp"
#include "tests/support/file_text.hpp"
#include "tests/support/scripted_giop_server.hpp"
#include "tests/support/scripted_tls_server.hpp"
#include "tests/support/silent_dns_server.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/test_certificates.hpp"

#include "orb/api/orb_core.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_globals.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/base/orb_system_exception.hpp"
#include "orb/giop/giop_message.hpp"
#include "orb/giop/orb_ior.hpp"
#include "orb/invocation/orb_request.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>

using namespace quorvel::orb;
using namespace quorvel::test;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Writer = std::function<void(OrbStream&)>;

// One GIOP message in the host's byte order; every reply here answers
// request id 1, the first on a fresh ORB's connection.
Bytes message(uint8_t minor, uint8_t type, bool more, const Writer& body = {}) {
    OrbStream out;
    for (char c : {'G', 'I', 'O', 'P'}) out.writeOctet(static_cast<uint8_t>(c));
    out.writeOctet(1);
    out.writeOctet(minor);
    out.writeOctet(static_cast<uint8_t>((kHostLittle ? giop::kFlagLittleEndian : 0) |
                                        (more ? giop::kFlagMoreFragments : 0)));
    out.writeOctet(type);
    out.writeUInt32(0);
    if (body) body(out);
    Bytes bytes = out.bytes();
    const auto size = static_cast<uint32_t>(bytes.size() - giop::kHeaderSize);
    std::memcpy(bytes.data() + 8, &size, sizeof size);
    return bytes;
}

// The start of a NO_EXCEPTION reply to request 1, without service contexts.
Writer replyHeader(uint8_t minor) {
    return [minor](OrbStream& out) {
        if (minor <= 1) out.writeUInt32(0);
        out.writeUInt32(1);
        out.writeUInt32(giop::kNoException);
        if (minor >= 2) out.writeUInt32(0);
    };
}

// A NotFound-like body: a count and that many empty name components.
Writer emptyComponents(int count) {
    return [count](OrbStream& out) {
        out.writeULong(count);
        for (int i = 0; i < count; ++i) {
            out.writeString("");
            out.writeString("");
        }
    };
}

void readEmptyComponents(OrbStream& in) {
    const int32_t count = in.readULong();
    for (int32_t i = 0; i < count; ++i) {
        in.readString();
        in.readString();
    }
}

RecordedRequest firstRequest(uint8_t minor) {
    RecordedRequest request;
    request.minor = minor;
    request.requestId = 1;
    return request;
}

struct HostilePeer {
    const char* name;
    std::string version;  // GIOP version of the corbaloc URL
    std::chrono::milliseconds deadline;
    std::function<ScriptedReply()> sends;
    std::function<void(OrbStream&)> reads;    // what the caller reads of a normal reply
    bool mayReadWhole;                        // a reply read whole is acceptable too
    std::vector<SystemExceptionKind> errors;  // acceptable errors
    std::string says;                         // in the description of an error
    std::chrono::milliseconds within;
    // A host name that the ORB asks a DNS server that never answers; empty:
    // the server's numeric host, no lookup.
    std::string silentlyResolvedHost = {};
};

}  // namespace

TEST(HostilePeers, EachIsAnsweredWithinItsTime) {
    const std::string forged = "IDL:forged\r\n2026-12-30 00:00:00.000 forged line\x1b[2J";
    const std::string controlId = forged + std::string(3000 - forged.size() - 4, 'x') + ":1.0";
    ASSERT_EQ(controlId.size(), 3000u);
    const Bytes manyFragments =
        ScriptedReply::noException(emptyComponents(120000)).fragmented(8).render(firstRequest(2));
    const auto fragmentsOf = [&manyFragments] {
        size_t count = 0;
        for (size_t at = 0; at + giop::kHeaderSize <= manyFragments.size(); ++count) {
            uint32_t size = 0;
            std::memcpy(&size, manyFragments.data() + at + 8, sizeof size);
            at += giop::kHeaderSize + size;
        }
        return count;
    };
    ASSERT_GE(fragmentsOf(), 240000u);

    constexpr auto marshal = SystemExceptionKind::MARSHAL;
    constexpr auto timeout = SystemExceptionKind::TIMEOUT;
    const HostilePeer peers[] = {
        {"240k fragments of 8 octets under a 1 s deadline",
         "1.2",
         1000ms,
         [&] { return ScriptedReply::raw(manyFragments); },
         readEmptyComponents,
         true,
         {timeout},
         "",
         1500ms},
        {"endless empty GIOP 1.1 fragments",
         "1.1",
         3000ms,
         [] {
             return ScriptedReply::raw(message(1, giop::kReply, true, replyHeader(1)))
                 .thenRepeat(message(1, giop::kFragment, true));
         },
         readEmptyComponents,
         false,
         {marshal, timeout},
         "",
         3500ms},
        {"endless GIOP 1.2 fragments without data",
         "1.2",
         3000ms,
         [] {
             return ScriptedReply::raw(message(2, giop::kReply, true, replyHeader(2)))
                 .thenRepeat(
                     message(2, giop::kFragment, true, [](OrbStream& out) { out.writeUInt32(1); }));
         },
         readEmptyComponents,
         false,
         {marshal, timeout},
         "",
         3500ms},
        {"a message announced past the cap",
         "1.2",
         3000ms,
         [] {
             Bytes header = message(2, giop::kReply, false);
             const auto size = static_cast<uint32_t>(giop::kDefaultMaxMessageSize + 1);
             std::memcpy(header.data() + 8, &size, sizeof size);
             return ScriptedReply::raw(header);
         },
         {},
         false,
         {marshal},
         "33554433",
         1000ms},
        {"a Reply with more to come and a Fragment, each under the cap, past it together",
         "1.2",
         3000ms,
         [] {
             constexpr size_t kHalf = 20'000'000;
             const auto padded = [](OrbStream& out, size_t size) {
                 const Bytes zeros(size - out.bytes().size(), 0);
                 out.writeOctets(zeros.data(), zeros.size());
             };
             return ScriptedReply::raw(
                 join({message(2, giop::kReply, true,
                               [&](OrbStream& out) {
                                   replyHeader(2)(out);
                                   padded(out, kHalf);
                               }),
                       message(2, giop::kFragment, false, [&](OrbStream& out) {
                           out.writeUInt32(1);
                           padded(out, kHalf);
                       })}));
         },
         [](OrbStream& in) { in.receiveAll(); },
         false,
         {marshal},
         "grew past the 33554432",
         3000ms},
        {"service context count 0x80000000",
         "1.2",
         3000ms,
         [] {
             return ScriptedReply::raw(message(2, giop::kReply, false, [](OrbStream& out) {
                 out.writeUInt32(1);
                 out.writeUInt32(giop::kNoException);
                 out.writeUInt32(0x80000000u);
             }));
         },
         {},
         false,
         {marshal},
         "2147483648",
         1000ms},
        {"service context count 0xFFFFFFFF",
         "1.1",
         3000ms,
         [] {
             return ScriptedReply::raw(message(1, giop::kReply, false, [](OrbStream& out) {
                 out.writeUInt32(0xFFFFFFFFu);
                 out.writeUInt32(1);
                 out.writeUInt32(giop::kNoException);
             }));
         },
         {},
         false,
         {marshal},
         "4294967295",
         1000ms},
        {"a forward to a reference of 0xFFFFFFFF profiles",
         "1.2",
         3000ms,
         [] {
             return ScriptedReply::withStatus(giop::kLocationForward, [](OrbStream& out) {
                 out.writeString("IDL:Some/Thing:1.0");
                 out.writeUInt32(0xFFFFFFFFu);
             });
         },
         {},
         false,
         {marshal},
         "4294967295",
         1000ms},
        {"a system exception whose 3000-octet id holds CR, LF and ESC",
         "1.2",
         3000ms,
         [&] { return ScriptedReply::systemException(controlId, 0, 1); },
         {},
         false,
         {SystemExceptionKind::UNKNOWN},
         "[IDL:forged\\x0D\\x0A2026-12-30 00:00:00.000 forged line\\x1B[2J",
         1000ms},
        {"a fragmented reply interrupted by a Request",
         "1.1",
         3000ms,
         [] {
             return ScriptedReply::raw(join({message(1, giop::kReply, true, replyHeader(1)),
                                             message(1, giop::kRequest, false)}));
         },
         {},
         false,
         {marshal},
         "interrupted by a message of type 0",
         1000ms},
        {"a host name whose DNS server never answers, under a 500 ms deadline",
         "1.2",
         500ms,
         [] { return ScriptedReply::noException(); },
         {},
         false,
         {SystemExceptionKind::TRANSIENT, timeout},
         "could not resolve the host name of slowhost.example:",
         500ms + kDeadlineSlack,
         "slowhost.example"},
        {"a fragment of another request",
         "1.2",
         3000ms,
         [] {
             return ScriptedReply::raw(join(
                 {message(2, giop::kReply, true, replyHeader(2)),
                  message(2, giop::kFragment, false, [](OrbStream& out) { out.writeUInt32(2); })}));
         },
         {},
         false,
         {marshal},
         "belongs to another request",
         1000ms},
    };
    for (const HostilePeer& peer : peers) {
        SCOPED_TRACE(peer.name);
        ScriptedGiopServer server;
        server.enqueue(peer.sends());
        OrbSettings settings;
        settings.deadline = peer.deadline;
        auto core = OrbCore::create(settings);
        std::string url = server.corbaloc("k", peer.version);
        std::optional<SilentDnsServer> dns;
        std::optional<SilentDnsServer::Pointed> pointed;
        if (!peer.silentlyResolvedHost.empty()) {
            url.replace(url.find(server.host()), server.host().size(), peer.silentlyResolvedHost);
            dns.emplace();
            pointed.emplace(*dns);
        }
        auto ref = core->stringToObject(url)->getObjRef();
        const Clock::time_point start = Clock::now();
        const auto error = errorOf([&] {
            auto request = ref->createRequest("op", 0);
            request->invoke(false);
            if (peer.reads) peer.reads(request->replyStream());
        });
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        EXPECT_LE(elapsed, peer.within);
        if (!error) {
            EXPECT_TRUE(peer.mayReadWhole) << "the reply was read whole";
        } else {
            EXPECT_NE(std::find(peer.errors.begin(), peer.errors.end(), error->kind()),
                      peer.errors.end())
                << error->what();
            const std::string description = error->description();
            EXPECT_NE(description.find(peer.says), std::string::npos) << description;
            EXPECT_EQ(description.find_first_of("\r\n\x1b"), std::string::npos) << description;
            EXPECT_LE(description.size(), 1000u) << "wire text is cut";
        }
        if (dns) {
            EXPECT_GT(dns->queries(), 0) << "the lookup asked the silent server";
        }
    }
}

// Hostile TLS servers, one row each, through a real call on an ssliop
// address: what the server does in the handshake, what the caller sees
// (always TRANSIENT naming TLS and the endpoint, completed NO, nothing of
// GIOP sent), within the deadline and a margin.
TEST(HostilePeers, EachHostileHandshakeFailsTheCallWithinItsDeadline) {
    TempFolder folder;
    const TestCertificates made(folder.path());
    struct HostileHandshake {
        const char* name;
        TlsServerSetup server;
        std::chrono::milliseconds deadline;
        std::vector<std::string> says;  // each in the description
        uint32_t minor;
    };
    const auto setup = [](const CertificateFiles& certificate,
                          TlsHandshakeMode mode = TlsHandshakeMode::Serve) {
        TlsServerSetup server;
        server.certificate = certificate;
        server.mode = mode;
        return server;
    };
    TlsServerSetup asksForCertificate = setup(made.server);
    asksForCertificate.clientCaFile = made.caFile;
    TlsServerSetup oldProtocols = setup(made.server);
    oldProtocols.oldProtocolsOnly = true;
    const HostileHandshake rows[] = {
        {"closes after the ClientHello",
         setup(made.server, TlsHandshakeMode::CloseAtHello),
         3000ms,
         {"closed the connection during the handshake"},
         OrbMinor::kTlsRefused},
        {"never answers the ClientHello",
         setup(made.server, TlsHandshakeMode::NeverAnswer),
         500ms,
         {"handshake with 127.0.0.1:", "was not completed within 500 ms"},
         OrbMinor::kConnectFailed},
        {"sends half a ServerHello, then nothing",
         setup(made.server, TlsHandshakeMode::HalfServerHello),
         500ms,
         {"handshake with 127.0.0.1:", "was not completed within 500 ms"},
         OrbMinor::kConnectFailed},
        {"presents a certificate for another name",
         setup(made.wrongName),
         3000ms,
         {"host name mismatch", "127.0.0.1"},
         OrbMinor::kTlsRefused},
        {"presents a certificate naming the host in its common name only",
         setup(made.commonNameOnly),
         3000ms,
         {"host name mismatch"},
         OrbMinor::kTlsRefused},
        {"presents an expired certificate",
         setup(made.expired),
         3000ms,
         {"certificate expired"},
         OrbMinor::kTlsRefused},
        {"presents a certificate of an unknown CA",
         setup(made.byUnknownCa),
         3000ms,
         {"unknown CA", "--tls-ca"},
         OrbMinor::kTlsRefused},
        {"requires a client certificate the caller has not",
         asksForCertificate,
         3000ms,
         {"certificate required", "--tls-cert"},
         OrbMinor::kTlsRefused},
        {"speaks only TLS 1.0 and 1.1",
         oldProtocols,
         3000ms,
         {"protocol version"},
         OrbMinor::kTlsRefused},
    };
    for (const HostileHandshake& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedTlsServer server(row.server);
        OrbSettings settings;
        settings.deadline = row.deadline;
        settings.tls = made.trustingCa();
        auto core = OrbCore::create(settings);
        auto ref = core->stringToObject(server.corbaloc("k"))->getObjRef();
        const Clock::time_point start = Clock::now();
        const auto error = errorOf([&] { ref->createRequest("op", 0)->invoke(false); });
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        EXPECT_LE(elapsed, row.deadline + kDeadlineSlack);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), SystemExceptionKind::TRANSIENT) << error->what();
        EXPECT_EQ(error->minor(), row.minor) << error->what();
        EXPECT_EQ(error->completed(), CompletionStatus::No);
        const std::string description = error->description();
        EXPECT_NE(description.find("TLS"), std::string::npos) << description;
        EXPECT_NE(description.find(":" + std::to_string(server.port())), std::string::npos)
            << description;
        for (const std::string& part : row.says) {
            EXPECT_NE(description.find(part), std::string::npos) << description;
        }
        EXPECT_NE(description.find("TLS was chosen because the address is an ssliop (TLS) address"),
                  std::string::npos)
            << description;
        EXPECT_TRUE(server.giop().requests().empty()) << "nothing of GIOP was sent";
    }
}

// Wire text that reaches an error by other ways than a reply's system
// exception: the id of a user exception raised while a corbaname URL is
// converted, and a host taken from a peer's reference.
TEST(HostilePeers, WireTextInOtherErrorsIsEscapedAndCut) {
    const std::string forged = "\r\n2026-12-30 00:00:00.000 forged line\x1b[2J";
    ScriptedGiopServer server;
    server.enqueue(ScriptedReply::userException("IDL:x" + forged + std::string(3000, 'x')));
    IiopProfile profile;
    profile.endpoint = {"h" + forged + std::string(3000, 'h'), server.port()};
    profile.objectKey = {'k'};
    Ior ior;
    ior.profiles.push_back(encodeIiopProfile(profile));

    struct Row {
        const char* name;
        std::string text;  // turned into an object, then called
        std::string says;
    };
    const Row rows[] = {
        {"corbaname with a forged user exception id",
         "corbaname::127.0.0.1:" + std::to_string(server.port()) + "#a/b",
         "[IDL:x\\x0D\\x0A2026-12-30"},
        {"a reference whose host holds CR, LF and ESC", iorToString(ior), "h\\x0D\\x0A2026-12-30"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OrbSettings settings;
        settings.deadline = 2000ms;
        auto core = OrbCore::create(settings);
        const Clock::time_point start = Clock::now();
        const auto description = errorOf<OrbError>(
            [&] {
                auto object = core->stringToObject(row.text);
                if (object) object->getObjRef()->createRequest("op", 0)->invoke(false);
            },
            [](const OrbError& error) { return error.description(); });
        EXPECT_LE(Clock::now() - start, 3000ms);
        ASSERT_TRUE(description);
        EXPECT_NE(description->find(row.says), std::string::npos) << *description;
        EXPECT_EQ(description->find_first_of("\r\n\x1b"), std::string::npos) << *description;
        EXPECT_LE(description->size(), 1000u) << "wire text is cut";
    }
}

// The forged lines of such an id stay inside one escaped line of the log.
TEST(HostilePeers, WireTextNeverBreaksALogLine) {
    const TempFolder folder;
    const std::string path = folder.file("quorvel.log");
    OrbGlobals::instance().startLog(path, "Starting the hostile peer test");
    ScriptedGiopServer server;
    const std::string id =
        "IDL:x\r\n2026-12-30 00:00:00.000 forged\nline\x1b[0m" + std::string(3000, 'y');
    server.enqueue(ScriptedReply::systemException(id, 0, 1));
    auto ref = OrbCore::create()->stringToObject(server.corbaloc("k"))->getObjRef();
    EXPECT_ANY_THROW(ref->createRequest("op", 0)->invoke(false));

    std::istringstream lines(fileText(path));
    const std::regex stamped(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} .*)");
    int errorLines = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(std::regex_match(line, stamped)) << line;
        EXPECT_EQ(line.find_first_of("\r\x1b"), std::string::npos) << line;
        if (line.find("ERROR in op") != std::string::npos) {
            ++errorLines;
            EXPECT_NE(line.find("[IDL:x\\x0D\\x0A2026-12-30 00:00:00.000 forged\\x0Aline\\x1B[0m"),
                      std::string::npos)
                << line;
            EXPECT_NE(line.find("(cut, " + std::to_string(id.size()) + " octets in all)"),
                      std::string::npos)
                << line;
        }
    }
    EXPECT_EQ(errorLines, 1);
}

// A reference whose host corbaloc cannot carry has no corbaloc address.
TEST(HostilePeers, ReferenceHostsThatCorbalocCannotCarry) {
    for (const std::string host : {"", "a b", "name\nserver"}) {
        SCOPED_TRACE(host);
        IiopProfile profile;
        profile.minor = 2;
        profile.endpoint = {host, 2809};
        profile.objectKey = {'k'};
        Ior ior;
        ior.typeId = "IDL:Some/Thing:1.0";
        ior.profiles.push_back(encodeIiopProfile(profile));
        auto ref = OrbCore::create()->stringToObject(iorToString(ior))->getObjRef();
        const auto error = errorOf([&] { ref->corbalocAddress(); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), SystemExceptionKind::INV_OBJREF);
        EXPECT_EQ(error->source(), "corbalocAddress");
        EXPECT_NE(error->description().find("cannot carry"), std::string::npos);
    }
}

// Octets that arrive with a reply but belong to a later message stay in
// the connection for the next call: here a stray reply, cut in two
// between the first and the second answer, is skipped by the second call
// on the same connection.
TEST(HostilePeers, OctetsBehindAReplyWaitForTheNextCall) {
    ScriptedGiopServer server;
    RecordedRequest first = firstRequest(2);
    RecordedRequest second = firstRequest(2);
    second.requestId = 2;
    RecordedRequest stray = firstRequest(2);
    stray.requestId = 77;
    const auto answer = [](int value) {
        return ScriptedReply::noException([value](OrbStream& out) { out.writeULong(value); });
    };
    const Bytes strayOctets = answer(77).render(stray);
    const auto cut = static_cast<std::ptrdiff_t>(5);
    server.enqueue(ScriptedReply::raw(
        join({answer(1).render(first), Bytes(strayOctets.begin(), strayOctets.begin() + cut)})));
    server.enqueue(ScriptedReply::raw(
        join({Bytes(strayOctets.begin() + cut, strayOctets.end()), answer(2).render(second)})));
    OrbSettings settings;
    settings.deadline = 3000ms;
    auto ref = OrbCore::create(settings)->stringToObject(server.corbaloc("k"))->getObjRef();
    for (const int32_t expected : {1, 2}) {
        auto request = ref->createRequest("op", 0);
        request->invoke(false);
        EXPECT_EQ(request->replyStream().readULong(), expected);
    }
    EXPECT_EQ(server.connectionCount(), 1);
}
