#include "giop_invocation.hpp"

#include "orb_globals.hpp"
#include "orb_system_exception.hpp"

#include <algorithm>

namespace {

// Messages for other request ids (left from an abandoned call) that are
// skipped before giving up on the connection.
constexpr int kMaxStrayMessages = 64;

}  // namespace

GiopInvocation::GiopInvocation(OrbObjectRef& target, const std::string& operation,
                               const OrbStream& args, OrbCall& call)
    : target_(target),
      operation_(operation),
      args_(args),
      call_(call),
      core_(target.core()),
      settings_(core_->settings()) {}

std::optional<GiopInvocation::Attempt> GiopInvocation::connect(const InvocationTarget& target,
                                                               std::exception_ptr& error) {
    for (const TargetAddress& address : target.addresses) {
        try {
            call_.checkDeadline("\"" + operation_ + "\"", CompletionStatus::No);
            return Attempt{core_->connections().get(address.endpoint, args_.charCodeSet(),
                                                    call_.deadline(), call_.budget()),
                           address};
        } catch (const OrbSystemException&) {
            error = std::current_exception();  // the next address may answer
        }
    }
    return std::nullopt;
}

giop::RequestMessage GiopInvocation::messageFor(const InvocationTarget& target,
                                                const Attempt& attempt) {
    Connection& connection = *attempt.connection;
    const bool bootstrap = target_.bootstrapDialect();
    giop::RequestMessage message;
    message.minor = target_.giopMinorFor(attempt.address, settings_.maxGiopMinor);
    message.requestId = connection.nextRequestId();
    message.operation = operation_;
    message.objectKey = target.objectKey;
    message.addressing = addressing_;
    message.ior = target.ior ? &*target.ior : nullptr;

    // The first request on a connection fixes its char code set; the pool
    // keeps connections apart by code set, so this holds unless a GIOP 1.0
    // request opened it.
    const CharCodeSet codeSet = args_.charCodeSet();
    if (connection.charCodeSet && *connection.charCodeSet != codeSet && args_.wroteNonAscii()) {
        throwSystemException(SystemExceptionKind::CODESET_INCOMPATIBLE, 0, CompletionStatus::No,
                             "the connection to " + connection.endpointText() +
                                 " already uses another char code set");
    }
    if (!connection.charCodeSet && message.minor >= 1 && !bootstrap &&
        codeSet == CharCodeSet::Utf8) {
        message.codeSetContext = codeSet;
    }
    return message;
}

std::optional<GiopInvocation::Reply> GiopInvocation::exchange(
    const std::shared_ptr<Connection>& connectionRef, const giop::RequestMessage& message) {
    Connection& connection = *connectionRef;
    OrbLog& log = OrbGlobals::instance().log();
    const bool hexDump = settings_.hexDump && log.active();
    const std::vector<uint8_t> bytes = giop::buildRequest(message, args_);
    if (hexDump) {
        log.hexDump("request to " + connection.endpointText(), bytes.data(), bytes.size());
    }
    const bool reused = connection.reused();
    try {
        connection.send(bytes, call_.deadline(), call_.budget());
    } catch (const OrbSystemException& error) {
        // A reused connection whose peer went away: nothing was taken.
        if (reused && error.kind() == SystemExceptionKind::COMM_FAILURE) return std::nullopt;
        throw;
    }
    connection.maxMessageSize = settings_.maxMessageSize;
    if (!connection.charCodeSet) {
        connection.charCodeSet = message.codeSetContext.value_or(CharCodeSet::Latin1);
    }
    for (int stray = 0; stray <= kMaxStrayMessages; ++stray) {
        auto assembler =
            std::make_unique<GiopAssembler>(connection.maxMessageSize, connection.endpointText());
        // A reused connection whose peer closed it before any octet of a
        // reply came did not take the request, whenever the close is seen.
        std::optional<ReceivedMessage> head = connection.receiveHead(
            *assembler, call_.deadline(), call_.budget(), reused && stray == 0);
        if (!head) return std::nullopt;
        const giop::MessageHeader received = head->header;
        OrbStream body = std::move(*head).stream();
        if (assembler->receiving()) {
            // The rest of a fragmented reply is read as decoding needs it.
            body.setSource(std::make_unique<ReplyFeed>(connectionRef, std::move(assembler),
                                                       call_.deadline(), call_.budget()));
        }
        if (hexDump) {
            body.receiveAll();
            log.hexDump("reply from " + connection.endpointText(), body.bytes().data(),
                        body.bytes().size());
        }
        switch (received.type) {
        case giop::kCloseConnection:
            return std::nullopt;
        case giop::kMessageError:
            throwSystemException(SystemExceptionKind::COMM_FAILURE, 0, CompletionStatus::Maybe,
                                 connection.endpointText() + " answered with a GIOP MessageError");
        case giop::kReply: {
            const giop::ReplyHeader header = giop::readReplyHeader(body, received.minor);
            if (header.requestId == message.requestId) return Reply{header, std::move(body)};
            break;
        }
        default:
            break;  // nothing else is meant for this call
        }
        body.receiveAll();  // the rest of a message for another request
    }
    throwSystemException(SystemExceptionKind::COMM_FAILURE, 0, CompletionStatus::Maybe,
                         connection.endpointText() + " sent no reply to request " +
                             std::to_string(message.requestId));
}

void GiopInvocation::logReply(const Connection& connection, const giop::RequestMessage& message,
                              uint32_t status) const {
    OrbLog& log = OrbGlobals::instance().log();
    if (!log.active()) return;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        OrbCall::Clock::now() - call_.started());
    log.line(
        connection.endpointText() + " GIOP 1." + std::to_string(message.minor) + " id " +
        std::to_string(message.requestId) + " " + operation_ + " " +
        giop::replyStatusName(status) + " " + std::to_string(elapsed.count()) + " ms");
}

GiopInvocation::Outcome GiopInvocation::run() {
    ConnectionPool& pool = core_->connections();
    for (;;) {
        const InvocationTarget target = target_.currentTarget();
        if (target.addresses.empty()) {
            throwSystemException(SystemExceptionKind::INV_OBJREF, OrbMinor::kNoProfile,
                                 CompletionStatus::No,
                                 "the reference has no IIOP profile to send \"" + operation_ +
                                     "\" to");
        }
        std::exception_ptr connectError;
        const std::optional<Attempt> attempt = connect(target, connectError);
        if (!attempt) {
            if (target_.hasForward() && call_.mayFollowForward()) {
                target_.dropForward();  // back to the original reference
                continue;
            }
            std::rethrow_exception(connectError);
        }
        Connection& connection = *attempt->connection;
        const giop::RequestMessage message = messageFor(target, *attempt);

        std::optional<Reply> received;
        try {
            received = exchange(attempt->connection, message);
        } catch (...) {
            pool.drop(attempt->connection);
            if (target_.hasForward()) target_.dropForward();
            throw;
        }
        if (!received) {
            pool.drop(attempt->connection);
            if (!call_.mayResend()) {
                throwSystemException(SystemExceptionKind::COMM_FAILURE, OrbMinor::kConnectionLost,
                                     CompletionStatus::No,
                                     connection.endpointText() +
                                         " closed the connection again before replying");
            }
            continue;  // the server did not take the request: send it again
        }

        OrbStream& reply = received->body;
        reply.setCore(core_);
        reply.setCharCodeSet(*connection.charCodeSet);
        reply.setDeadline(call_.deadline(), call_.budget());
        const giop::ReplyHeader header = received->header;
        logReply(connection, message, header.status);

        switch (header.status) {
        case giop::kNoException:
        case giop::kUserException:
        case giop::kSystemException:
            target_.noteAnsweringAddress(attempt->address);
            return Outcome{header.status, std::move(reply)};
        case giop::kLocationForward:
        case giop::kLocationForwardPerm: {
            Ior next = readIor(reply);
            if (!call_.mayFollowForward()) {
                throwSystemException(SystemExceptionKind::TRANSIENT, OrbMinor::kTooManyForwards,
                                     CompletionStatus::No,
                                     "\"" + operation_ + "\" was forwarded more than " +
                                         std::to_string(OrbCall::maxForwards()) + " times");
            }
            target_.forwardTo(std::move(next), header.status == giop::kLocationForwardPerm);
            addressing_ = giop::kKeyAddr;
            continue;
        }
        case giop::kNeedsAddressingMode: {
            const int16_t wanted = reply.readShort();
            if (message.minor < 2 || wanted < giop::kKeyAddr || wanted > giop::kReferenceAddr ||
                wanted == addressing_ || !call_.mayChangeAddressing()) {
                throwSystemException(SystemExceptionKind::MARSHAL, 0, CompletionStatus::No,
                                     connection.endpointText() + " asked for addressing mode " +
                                         std::to_string(wanted) + ", which cannot be given");
            }
            addressing_ = wanted;
            continue;
        }
        default:
            throwSystemException(SystemExceptionKind::MARSHAL, 0, CompletionStatus::Maybe,
                                 connection.endpointText() + " sent the unknown " +
                                     giop::replyStatusName(header.status));
        }
    }
}
