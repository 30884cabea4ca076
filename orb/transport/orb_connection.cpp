#include "orb/transport/orb_connection.hpp"

#include "orb/base/orb_system_exception.hpp"
#include "orb/transport/host_lookup.hpp"
#include "orb/transport/io_wait.hpp"
#include "orb/transport/plain_channel.hpp"
#include "orb/transport/tls_session.hpp"

namespace quorvel::orb {

namespace {

// Size of the receive buffer: the most read from the channel in one step.
constexpr size_t kReadChunk = size_t{64} * 1024;

}  // namespace

Connection::Connection(IiopEndpoint endpoint, std::shared_ptr<const TlsContext> tls)
    : endpoint_(std::move(endpoint)),
      endpointText_(endpointTextOf(endpoint_)),
      tls_(std::move(tls)),
      socket_(io_) {}

Connection::~Connection() { close(); }

void Connection::close() {
    inStart_ = inEnd_ = 0;
    if (channel_) channel_->close();
    if (!socket_.is_open()) return;
    asio::error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
}

void Connection::failClosedByPeer() {
    close();
    raiseConnectionBroken(endpointText(), asio::error::eof);
}

void Connection::connect(const Deadline& deadline) {
    std::vector<asio::ip::tcp::endpoint> endpoints;
    for (const asio::ip::address& address : lookUpHost(endpoint_.host, endpointText(), deadline)) {
        endpoints.emplace_back(address, endpoint_.port);
    }
    bool done = false;
    asio::error_code error;
    asio::async_connect(socket_, endpoints,
                        [&](const asio::error_code& ec, const asio::ip::tcp::endpoint&) {
                            error = ec;
                            done = true;
                        });
    if (!runIoUntil(io_, socket_, done, deadline)) {
        close();
        deadline.raiseNotConnected("could not connect to " + endpointText());
    }
    if (error) {
        close();
        const std::string why =
            error == asio::error::connection_refused
                ? "the connection to " + endpointText() + " was refused"
                : "could not connect to " + endpointText() + ": " + error.message();
        throwSystemException(SystemExceptionKind::TRANSIENT, OrbMinor::kConnectFailed,
                             CompletionStatus::No, why);
    }
    asio::error_code ignored;
    socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
    if (!tls_) {
        channel_ = std::make_unique<PlainChannel>(socket_, endpointText());
        return;
    }
    // The host the connection was made to is what the certificate must name.
    auto session = std::make_unique<TlsSession>(tls_, io_, socket_, endpoint_.host, endpointText());
    session->handshake(deadline);
    channel_ = std::move(session);
}

void Connection::send(const std::vector<uint8_t>& message, const Deadline& deadline) {
    channel_->writeAll(message.data(), message.size(), deadline);
}

bool Connection::readSome(const Deadline& deadline) {
    if (in_.empty()) in_.resize(kReadChunk);
    const size_t got = channel_->readSome(in_.data(), in_.size(), deadline);
    if (got == 0) return false;
    inStart_ = 0;
    inEnd_ = got;
    lastReceived_ = Clock::now();
    return true;
}

bool Connection::peerClosed() {
    // Octets already received do not keep a connection whose peer has
    // gone alive: they cannot answer a request sent now.
    if (!socket_.is_open() || !channel_) return true;
    return channel_->peerClosed();
}

void Connection::failIfInterrupted(const GiopAssembler& assembler) const {
    const giop::MessageHeader* interruption = assembler.interruption();
    if (interruption == nullptr) return;
    // The server had begun to reply: it may have carried the request out,
    // so it is not sent again.
    if (interruption->type == giop::kCloseConnection) {
        throwSystemException(SystemExceptionKind::COMM_FAILURE, OrbMinor::kConnectionLost,
                             CompletionStatus::Maybe,
                             endpointText() + " closed the connection part-way through its reply");
    }
    throwSystemException(SystemExceptionKind::COMM_FAILURE, 0, CompletionStatus::Maybe,
                         endpointText() + " answered with a GIOP MessageError");
}

std::optional<ReceivedMessage> Connection::receiveHead(GiopAssembler& assembler,
                                                       const Deadline& deadline, bool unanswered) {
    try {
        while (!assembler.headReady()) {
            if (!octetsPending() && !readSome(deadline)) {
                if (unanswered && !assembler.started()) {
                    close();
                    return std::nullopt;
                }
                failClosedByPeer();
            }
            inStart_ += assembler.feed(in_.data() + inStart_, inEnd_ - inStart_);
        }
        failIfInterrupted(assembler);
        return assembler.takeHead();
    } catch (...) {
        close();  // what follows on the connection cannot be trusted
        throw;
    }
}

void Connection::receiveMore(GiopAssembler& assembler, std::vector<uint8_t>& bytes, size_t offset,
                             const Deadline& deadline) {
    try {
        if (!octetsPending() && !readSome(deadline)) failClosedByPeer();
        inStart_ += assembler.feedMore(bytes, offset, in_.data() + inStart_, inEnd_ - inStart_);
        failIfInterrupted(assembler);
    } catch (...) {
        close();
        throw;
    }
}

}  // namespace quorvel::orb
