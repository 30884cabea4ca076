#include "naming/proxies/nm_invocation.hpp"

#include "naming/types/nm_name_component_seq.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_globals.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/base/orb_system_exception.hpp"
#include "orb/base/orb_wire_text.hpp"
#include "orb/cdr/orb_stream.hpp"
#include "orb/invocation/orb_call.hpp"
#include "orb/invocation/orb_request.hpp"

#include <string>

namespace quorvel::naming {

namespace {

// The reply stands at the repository id of a user exception.
[[noreturn]] void raiseReplyException(orb::OrbStream& reply,
                                      const std::vector<const NmDeclaredException*>& raises) {
    orb::OrbGlobals& globals = orb::OrbGlobals::instance();
    const std::string id = reply.readString();
    for (const NmDeclaredException* declared : raises) {
        if (id == declared->repositoryId) {
            std::shared_ptr<orb::cOrbException> exception = declared->create();
            exception->readMe(reply);
            globals.raiseUserException(exception);
        }
    }
    globals.raiseUnknownUserException(1, globals.minorUnknownUserException(),
                                      "Undefined CORBA User Exception: [" + orb::shownWireText(id) +
                                          "]");
}

}  // namespace

void nmInvoke(const std::shared_ptr<orb::OrbObjectRef>& target, const NmOperation& operation,
              const NmStreamStep& writeArguments, const NmStreamStep& readResults) {
    try {
        if (!target) {
            throwSystemException(orb::SystemExceptionKind::INV_OBJREF, 0, orb::CompletionStatus::No,
                                 "the proxy holds no object reference");
        }
        // The operation is one call: its reply, and a checked narrowing
        // while the reply is read, end by its deadline.
        const orb::OrbCall call = target->startCall();
        std::shared_ptr<orb::OrbRequest> request = target->createRequest(operation.wireName, 0);
        if (writeArguments) {
            writeArguments(request->argStream());
        }
        const bool declaresExceptions = !operation.raises.empty();
        const bool userException = request->invoke(declaresExceptions);
        if (declaresExceptions && userException) {
            raiseReplyException(request->replyStream(), operation.raises);
        }
        if (readResults) {
            readResults(request->replyStream());
        }
    } catch (...) {
        orb::OrbGlobals::instance().reraise(operation.label, "");
    }
}

void nmWriteName(orb::OrbStream& out, const std::shared_ptr<c_NmNameComponentSeq>& name) {
    if (!name) {
        throwSystemException(orb::SystemExceptionKind::BAD_PARAM, 0, orb::CompletionStatus::No,
                             "no name given");
    }
    name->writeMe(out, 0);
}

}  // namespace quorvel::naming
