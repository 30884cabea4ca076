#include "orb_request.hpp"

#include "giop_message.hpp"
#include "orb_connection.hpp"
#include "orb_core.hpp"
#include "orb_globals.hpp"
#include "orb_object_ref.hpp"
#include "orb_system_exception.hpp"

#include <algorithm>

namespace {

using Clock = std::chrono::steady_clock;

// A reference that forwards more often than this is taken to loop.
constexpr int kMaxForwards = 8;
// Replies to other request ids (left from an abandoned call) that are
// skipped before giving up on the connection.
constexpr int kMaxStrayMessages = 64;

struct Attempt {
    std::shared_ptr<Connection> connection;
    TargetAddress address;
};

std::string versionText(uint8_t minor) { return "GIOP 1." + std::to_string(minor); }

}  // namespace

OrbRequest::OrbRequest(std::shared_ptr<OrbObjectRef> target, std::string operation,
                       CharCodeSet codeSet)
    : target_(std::move(target)), operation_(std::move(operation)), args_(target_->core()) {
    args_.setCharCodeSet(codeSet);
}

OrbStream& OrbRequest::argStream() { return args_; }

OrbStream& OrbRequest::replyStream() {
    if (!reply_) {
        try {
            throwSystemException(SystemExceptionKind::BAD_INV_ORDER, 0, CompletionStatus::No,
                                 "the reply of \"" + operation_ + "\" was asked for before it came");
        } catch (...) {
            OrbGlobals::instance().reraise("replyStream", "");
        }
    }
    return *reply_;
}

bool OrbRequest::invoke(bool userExceptions) {
    OrbGlobals& globals = OrbGlobals::instance();
    OrbLog& log = globals.log();
    try {
        const std::shared_ptr<OrbCore>& core = target_->core();
        const OrbSettings settings = core->settings();
        const auto budget = settings.deadline;
        const auto started = Clock::now();
        const auto deadline =
            budget.count() > 0 ? started + budget : Clock::time_point::max();
        ConnectionPool& pool = core->connections();

        int forwards = 0;
        int addressingRetries = 0;
        bool resentAfterClose = false;
        int16_t addressing = giop::kKeyAddr;
        for (;;) {
            const InvocationTarget target = target_->currentTarget(deadline);
            if (target.addresses.empty()) {
                throwSystemException(SystemExceptionKind::INV_OBJREF, OrbMinor::kNoProfile,
                                     CompletionStatus::No,
                                     "the reference has no IIOP profile to send \"" +
                                         operation_ + "\" to");
            }

            // Connect to the first address that accepts.
            Attempt attempt;
            std::exception_ptr connectError;
            for (const TargetAddress& address : target.addresses) {
                try {
                    attempt = {pool.get(address.endpoint, deadline, budget), address};
                    break;
                } catch (const OrbSystemException&) {
                    connectError = std::current_exception();
                }
            }
            if (!attempt.connection) {
                if (target_->hasForward() && ++forwards <= kMaxForwards) {
                    target_->dropForward();  // back to the original reference
                    continue;
                }
                std::rethrow_exception(connectError);
            }
            Connection& connection = *attempt.connection;

            const bool bootstrap = target_->bootstrapDialect();
            const uint8_t minor =
                bootstrap ? 0 : std::min(attempt.address.minor, settings.maxGiopMinor);
            giop::RequestMessage message;
            message.minor = minor;
            message.requestId = connection.nextRequestId();
            message.operation = operation_;
            message.objectKey = target.objectKey;
            message.addressing = addressing;
            message.ior = target.ior ? &*target.ior : nullptr;

            // The first request on a connection fixes its char code set.
            const CharCodeSet codeSet = args_.charCodeSet();
            if (connection.charCodeSet && *connection.charCodeSet != codeSet &&
                args_.wroteNonAscii()) {
                throwSystemException(SystemExceptionKind::CODESET_INCOMPATIBLE, 0,
                                     CompletionStatus::No,
                                     "the connection to " + connection.endpointText() +
                                         " already uses another char code set");
            }
            if (!connection.charCodeSet && minor >= 1 && !bootstrap &&
                codeSet == CharCodeSet::Utf8) {
                message.codeSetContext = codeSet;
            }
            const std::vector<uint8_t> bytes = giop::buildRequest(message, args_);
            if (settings.hexDump) log.hexDump("request to " + connection.endpointText(),
                                               bytes.data(), bytes.size());

            ReceivedMessage received;
            bool closedByPeer = false;
            try {
                connection.send(bytes, deadline, budget);
                if (!connection.charCodeSet) {
                    connection.charCodeSet =
                        message.codeSetContext ? codeSet : CharCodeSet::Latin1;
                }
                for (int stray = 0;; ++stray) {
                    received = connection.receive(deadline, budget);
                    if (settings.hexDump) log.hexDump("reply from " + connection.endpointText(),
                                                       received.bytes.data(),
                                                       received.bytes.size());
                    const uint8_t type = received.header.type;
                    if (type == giop::kCloseConnection) {
                        closedByPeer = true;
                        break;
                    }
                    if (type == giop::kMessageError) {
                        throwSystemException(SystemExceptionKind::COMM_FAILURE, 0,
                                             CompletionStatus::Maybe,
                                             connection.endpointText() +
                                                 " answered with a GIOP MessageError");
                    }
                    if (type == giop::kReply) {
                        OrbStream peek = received.stream();
                        const auto header = giop::readReplyHeader(peek, received.header.minor);
                        if (header.requestId == message.requestId) break;
                    }
                    if (stray >= kMaxStrayMessages) {
                        throwSystemException(SystemExceptionKind::COMM_FAILURE, 0,
                                             CompletionStatus::Maybe,
                                             connection.endpointText() +
                                                 " sent no reply to request " +
                                                 std::to_string(message.requestId));
                    }
                }
            } catch (...) {
                pool.drop(attempt.connection);
                if (target_->hasForward()) target_->dropForward();
                throw;
            }
            if (closedByPeer) {
                pool.drop(attempt.connection);
                if (!resentAfterClose) {
                    resentAfterClose = true;  // the server did not take the request: send again
                    continue;
                }
                throwSystemException(SystemExceptionKind::COMM_FAILURE, OrbMinor::kConnectionLost,
                                     CompletionStatus::No,
                                     connection.endpointText() +
                                         " closed the connection again before replying");
            }

            OrbStream reply = received.stream();
            reply.setCore(core);
            reply.setCharCodeSet(*connection.charCodeSet);
            const auto header = giop::readReplyHeader(reply, received.header.minor);
            const auto elapsed =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
            log.line(connection.endpointText() + " " + versionText(minor) + " id " +
                     std::to_string(message.requestId) + " " + operation_ + " " +
                     giop::replyStatusName(header.status) + " " +
                     std::to_string(elapsed.count()) + " ms");

            switch (header.status) {
            case giop::kNoException:
                target_->noteAnsweringAddress(attempt.address);
                reply_ = std::move(reply);
                return false;
            case giop::kUserException:
                target_->noteAnsweringAddress(attempt.address);
                reply_ = std::move(reply);
                if (userExceptions) return true;
                {
                    OrbStream copy = *reply_;
                    const std::string id = copy.readString();
                    throwSystemException(SystemExceptionKind::UNKNOWN,
                                         OrbMinor::kUnlistedUserException, CompletionStatus::Yes,
                                         "\"" + operation_ +
                                             "\" declares no user exceptions but the server "
                                             "raised [" + id + "]");
                }
            case giop::kSystemException: {
                const std::string id = reply.readString();
                const uint32_t minorCode = reply.readUInt32();
                const uint32_t completed = reply.readUInt32();
                throw OrbSystemException::fromReply(id, minorCode, completed);
            }
            case giop::kLocationForward:
            case giop::kLocationForwardPerm: {
                Ior next = readIor(reply);
                if (++forwards > kMaxForwards) {
                    throwSystemException(SystemExceptionKind::TRANSIENT,
                                         OrbMinor::kTooManyForwards, CompletionStatus::No,
                                         "\"" + operation_ + "\" was forwarded more than " +
                                             std::to_string(kMaxForwards) + " times");
                }
                target_->forwardTo(std::move(next), header.status == giop::kLocationForwardPerm);
                addressing = giop::kKeyAddr;
                continue;
            }
            case giop::kNeedsAddressingMode: {
                const int16_t wanted = reply.readShort();
                if (minor < 2 || wanted < giop::kKeyAddr || wanted > giop::kReferenceAddr ||
                    wanted == addressing || ++addressingRetries > 2) {
                    throwSystemException(SystemExceptionKind::MARSHAL, 0, CompletionStatus::No,
                                         connection.endpointText() +
                                             " asked for addressing mode " +
                                             std::to_string(wanted) + ", which cannot be given");
                }
                addressing = wanted;
                continue;
            }
            default:
                throwSystemException(SystemExceptionKind::MARSHAL, 0, CompletionStatus::Maybe,
                                     connection.endpointText() + " sent the unknown " +
                                         giop::replyStatusName(header.status));
            }
        }
    } catch (...) {
        try {
            globals.reraise("invoke", "");
        } catch (const OrbError& error) {
            log.line("ERROR in " + operation_ + ": " + error.what());
            throw;
        }
    }
}
