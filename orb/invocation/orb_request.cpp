#include "orb/invocation/orb_request.hpp"

#include "orb/base/orb_globals.hpp"
#include "orb/base/orb_system_exception.hpp"
#include "orb/base/orb_wire_text.hpp"
#include "orb/giop/giop_message.hpp"
#include "orb/invocation/giop_invocation.hpp"
#include "orb/invocation/orb_call.hpp"

namespace quorvel::orb {

OrbRequest::OrbRequest(std::shared_ptr<OrbCore> core, std::shared_ptr<OrbRuntime> runtime,
                       std::shared_ptr<ObjectTarget> target, std::string operation,
                       CharCodeSet codeSet)
    : core_(std::move(core)),
      runtime_(std::move(runtime)),
      target_(std::move(target)),
      operation_(std::move(operation)),
      args_(core_) {
    args_.setCharCodeSet(codeSet);
    args_.reserve(256);  // most bodies fit: written without moving
}

OrbStream& OrbRequest::argStream() { return args_; }

OrbStream& OrbRequest::replyStream() {
    if (!reply_) {
        try {
            throwSystemException(SystemExceptionKind::BAD_INV_ORDER, 0, CompletionStatus::No,
                                 "the reply of \"" + operation_ +
                                     "\" was asked for before it came");
        } catch (...) {
            OrbGlobals::instance().reraise("replyStream", "");
        }
    }
    return *reply_;
}

bool OrbRequest::invoke(bool userExceptions) {
    OrbGlobals& globals = OrbGlobals::instance();
    try {
        reply_.reset();
        const std::shared_ptr<const OrbSettings> settings = runtime_->settings().snapshot();
        const OrbCall call(settings->deadline, runtime_->clock());
        GiopInvocation::Outcome outcome =
            GiopInvocation(*runtime_, *settings, *target_, operation_, args_, call).run();
        outcome.reply.setCore(core_);
        if (outcome.status == giop::kSystemException) {
            const std::string id = outcome.reply.readString();
            const uint32_t minor = outcome.reply.readUInt32();
            const uint32_t completed = outcome.reply.readUInt32();
            throw OrbSystemException::fromReply(id, minor, completed);
        }
        reply_ = std::move(outcome.reply);
        if (outcome.status == giop::kNoException) return false;
        if (userExceptions) return true;
        const std::string id = reply_->readString();  // the reply is not handed out
        throwSystemException(SystemExceptionKind::UNKNOWN, OrbMinor::kUnlistedUserException,
                             CompletionStatus::Yes,
                             "\"" + operation_ +
                                 "\" declares no user exceptions but the server raised [" +
                                 shownWireText(id) + "]");
    } catch (...) {
        try {
            globals.reraise("invoke", "");
        } catch (const OrbError& error) {
            if (globals.log().active()) {
                globals.log().line("ERROR in " + operation_ + ": " + error.what());
            }
            throw;
        }
    }
}

}  // namespace quorvel::orb
