#include "orb/invocation/giop_invocation.hpp"

#include "orb/base/orb_globals.hpp"
#include "orb/base/orb_system_exception.hpp"
#include "orb/giop/orb_ior.hpp"
#include "orb/transport/orb_reply_feed.hpp"

#include <algorithm>

namespace quorvel::orb {

namespace {

// Messages for other request ids (left from an abandoned call) that are
// skipped before giving up on the connection.
constexpr int kMaxStrayMessages = 64;

}  // namespace

GiopInvocation::GiopInvocation(OrbRuntime& runtime, const OrbSettings& settings,
                               ObjectTarget& target, const std::string& operation,
                               const OrbStream& args, const OrbCall& call)
    : runtime_(runtime),
      settings_(settings),
      target_(target),
      operation_(operation),
      args_(args),
      call_(call) {}

std::optional<GiopInvocation::Attempt> GiopInvocation::connect(const InvocationTarget& target,
                                                               bool fresh,
                                                               std::exception_ptr& error) {
    const TargetRoute& route = target.routeFor(settings_.tls.trustAnchorsGiven());
    for (const TargetAddress& address : route.addresses) {
        try {
            call_.checkDeadline("\"" + operation_ + "\"", CompletionStatus::No);
            const std::shared_ptr<const TlsContext> tls =
                address.tls ? runtime_.tlsContext(settings_.tls) : nullptr;
            return Attempt{runtime_.connections().lease(address.endpoint, args_.charCodeSet(),
                                                        settings_.connectionsPerEndpoint,
                                                        call_.deadline(), fresh, tls),
                           address};
        } catch (OrbSystemException& failure) {
            // An address that cannot be reached: the next may answer. A
            // deadline that passed (waiting for a connection, say) ends
            // the call wherever it stands.
            if (failure.kind() != SystemExceptionKind::TRANSIENT) throw;
            if (address.tls) failure.addInfos("", "TLS was chosen because " + route.reason);
            error = std::current_exception();
        }
    }
    return std::nullopt;
}

giop::RequestMessage GiopInvocation::messageFor(const InvocationTarget& target, Attempt& attempt) {
    Connection& connection = *attempt.connection;
    const bool bootstrap = target_.bootstrapDialect();
    giop::RequestMessage message;
    message.minor = target_.giopMinorFor(attempt.address, settings_.maxGiopMinor);
    message.requestId = connection.nextRequestId();
    message.operation = operation_;
    message.objectKey = target.objectKey;
    message.addressing = addressing_;
    message.ior = target.ior.get();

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

std::optional<GiopInvocation::Reply> GiopInvocation::exchange(ConnectionLease& lease,
                                                              const giop::RequestMessage& message) {
    Connection& connection = *lease;
    OrbLog& log = OrbGlobals::instance().log();
    const bool hexDump = settings_.hexDump && log.active();
    const std::vector<uint8_t> bytes = giop::buildRequest(message, args_);
    if (hexDump) {
        log.hexDump("request to " + connection.endpointText(), bytes.data(), bytes.size());
    }
    const bool reused = connection.reused();
    try {
        connection.send(bytes, call_.deadline());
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
        std::optional<ReceivedMessage> head =
            connection.receiveHead(*assembler, call_.deadline(), reused && stray == 0);
        if (!head) return std::nullopt;
        const giop::MessageHeader received = head->header;
        OrbStream body = std::move(*head).stream();
        ReplyFeed* feed = nullptr;
        if (assembler->receiving()) {
            // The rest of a fragmented reply is read as decoding needs it.
            auto source =
                std::make_unique<ReplyFeed>(connection, std::move(assembler), call_.deadline());
            feed = source.get();
            body.setSource(std::move(source));
        }
        if (hexDump) {
            body.receiveAll();
            log.hexDump("reply from " + connection.endpointText(), body.bytes().data(),
                        body.bytes().size());
        }
        switch (received.type) {
        case giop::kCloseConnection: return std::nullopt;
        case giop::kMessageError:
            throwSystemException(SystemExceptionKind::COMM_FAILURE, 0, CompletionStatus::Maybe,
                                 connection.endpointText() + " answered with a GIOP MessageError");
        case giop::kReply: {
            const giop::ReplyHeader header = giop::readReplyHeader(body, received.minor);
            if (header.requestId == message.requestId) {
                const CharCodeSet codeSet = *connection.charCodeSet;
                if (feed != nullptr) feed->adopt(std::move(lease));
                return Reply{header, std::move(body), codeSet};
            }
            break;
        }
        default: break;  // nothing else is meant for this call
        }
        body.receiveAll();  // the rest of a message for another request
    }
    throwSystemException(SystemExceptionKind::COMM_FAILURE, 0, CompletionStatus::Maybe,
                         connection.endpointText() + " sent no reply to request " +
                             std::to_string(message.requestId));
}

void GiopInvocation::logReply(const std::string& endpoint, const giop::RequestMessage& message,
                              uint32_t status) const {
    OrbLog& log = OrbGlobals::instance().log();
    if (!log.active()) return;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(call_.elapsed());
    log.line(endpoint + " GIOP 1." + std::to_string(message.minor) + " id " +
             std::to_string(message.requestId) + " " + operation_ + " " +
             giop::replyStatusName(status) + " " + std::to_string(elapsed.count()) + " ms");
}

GiopInvocation::Outcome GiopInvocation::run() {
    bool resending = false;  // the last attempt was lost before any reply came
    for (;;) {
        const ObjectTarget::View now = target_.current();
        const InvocationTarget& target = *now.target;
        const TargetRoute& route = target.routeFor(settings_.tls.trustAnchorsGiven());
        if (route.addresses.empty() && route.tlsRequired) {
            throwSystemException(SystemExceptionKind::INV_OBJREF, OrbMinor::kNoProfile,
                                 CompletionStatus::No,
                                 route.reason + " but gives no TLS address to send \"" +
                                     operation_ + "\" to");
        }
        if (route.addresses.empty()) {
            throwSystemException(SystemExceptionKind::INV_OBJREF, OrbMinor::kNoProfile,
                                 CompletionStatus::No,
                                 "the reference has no IIOP profile to send \"" + operation_ +
                                     "\" to");
        }
        std::exception_ptr connectError;
        std::optional<Attempt> attempt = connect(target, resending, connectError);
        resending = false;
        if (!attempt) {
            if (now.forwarded && retries_.mayFollowForward()) {
                target_.dropForward(now.target);  // back to the original reference
                continue;
            }
            std::rethrow_exception(connectError);
        }
        ConnectionLease& lease = attempt->connection;
        const std::string endpoint = lease->endpointText();
        const giop::RequestMessage message = messageFor(target, *attempt);

        std::optional<Reply> received;
        try {
            received = exchange(lease, message);
        } catch (const OrbSystemException& failure) {
            if (lease) lease->close();
            // The forward target failed as a peer: back to the reference's
            // own. A call's own deadline or cap says nothing of the target,
            // whose forward other callers may be using.
            const bool targetFailed = failure.kind() == SystemExceptionKind::COMM_FAILURE ||
                                      failure.kind() == SystemExceptionKind::TRANSIENT;
            if (now.forwarded && targetFailed) target_.dropForward(now.target);
            throw;
        } catch (...) {
            if (lease) lease->close();
            throw;
        }
        if (!received) {
            if (lease) lease->close();
            if (!retries_.mayResend()) {
                throwSystemException(SystemExceptionKind::COMM_FAILURE, OrbMinor::kConnectionLost,
                                     CompletionStatus::No,
                                     endpoint + " closed the connection again before replying");
            }
            resending = true;
            continue;  // the server did not take the request: send it again
        }

        OrbStream& reply = received->body;
        reply.setCharCodeSet(received->charCodeSet);
        reply.setDeadline(call_.deadline());
        const giop::ReplyHeader header = received->header;
        logReply(endpoint, message, header.status);

        switch (header.status) {
        case giop::kNoException:
        case giop::kUserException:
        case giop::kSystemException:
            target_.noteAnsweringAddress(attempt->address);
            return Outcome{header.status, std::move(reply)};
        case giop::kLocationForward:
        case giop::kLocationForwardPerm: {
            Ior next = readIor(reply);
            if (!retries_.mayFollowForward()) {
                throwSystemException(SystemExceptionKind::TRANSIENT, OrbMinor::kTooManyForwards,
                                     CompletionStatus::No,
                                     "\"" + operation_ + "\" was forwarded more than " +
                                         std::to_string(RetryRules::maxForwards()) + " times");
            }
            target_.forwardTo(std::move(next), header.status == giop::kLocationForwardPerm);
            addressing_ = giop::kKeyAddr;
            continue;
        }
        case giop::kNeedsAddressingMode: {
            const int16_t wanted = reply.readShort();
            if (message.minor < 2 || wanted < giop::kKeyAddr || wanted > giop::kReferenceAddr ||
                wanted == addressing_ || !retries_.mayChangeAddressing()) {
                throwSystemException(SystemExceptionKind::MARSHAL, 0, CompletionStatus::No,
                                     endpoint + " asked for addressing mode " +
                                         std::to_string(wanted) + ", which cannot be given");
            }
            addressing_ = wanted;
            continue;
        }
        default:
            throwSystemException(SystemExceptionKind::MARSHAL, 0, CompletionStatus::Maybe,
                                 endpoint + " sent the unknown " +
                                     giop::replyStatusName(header.status));
        }
    }
}

}  // namespace quorvel::orb
