// A TLS client for tests of the ORB's TLS session: a TCP connection with a
// TlsSession over it, and the GIOP LocateRequest that probes a server
// through it.
#pragma once

#include "tests/support/byte_helpers.hpp"

#include "orb/cdr/orb_stream.hpp"
#include "orb/giop/giop_message.hpp"
#include "orb/giop/orb_ior.hpp"
#include "orb/transport/orb_connection.hpp"
#include "orb/transport/tls_context.hpp"
#include "orb/transport/tls_session.hpp"

#include <asio.hpp>

#include <cstring>
#include <memory>
#include <string>

namespace quorvel::test {

struct TlsTestClient {
    asio::io_context io;
    asio::ip::tcp::socket socket{io};
    std::unique_ptr<orb::TlsSession> session;

    // Connects to address:port and makes the session, which checks the
    // certificate against host. The handshake is the test's to start.
    TlsTestClient(const std::string& address, uint16_t port, const std::string& host,
                  const orb::TlsSettings& settings)
        : TlsTestClient(address, port, host, orb::TlsContext::create(settings)) {}
    // The same with a context shared with other clients.
    TlsTestClient(const std::string& address, uint16_t port, const std::string& host,
                  std::shared_ptr<const orb::TlsContext> context) {
        socket.connect({asio::ip::make_address(address), port});
        session = std::make_unique<orb::TlsSession>(std::move(context), io, socket, host,
                                                    orb::endpointTextOf({host, port}));
    }
};

// A GIOP 1.2 LocateRequest, request id 1, for key (key addressing), in the
// host's byte order.
inline Bytes locateRequest(const std::string& key) {
    orb::OrbStream body;
    body.writeUInt32(1);
    body.writeShort(orb::giop::kKeyAddr);
    body.writeOctetSeq(bytesOf(key));
    Bytes message = orb::giop::buildEmptyMessage(2, orb::giop::kLocateRequest);
    const Bytes& octets = body.bytes();
    message.insert(message.end(), octets.begin(), octets.end());
    const auto size = static_cast<uint32_t>(octets.size());
    std::memcpy(message.data() + 8, &size, sizeof size);
    return message;
}

// The LocateReply to that request: its header and status octets.
inline constexpr size_t kLocateReplySize = orb::giop::kHeaderSize + 8;

}  // namespace quorvel::test
