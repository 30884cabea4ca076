#include "naming/locate/nm_service_locator.hpp"

#include "naming/bootstrap/m_sun_initial_references.hpp"
#include "naming/bootstrap/sun_initial_references.hpp"
#include "naming/locate/required_object.hpp"
#include "naming/proxies/m_nm_context.hpp"
#include "naming/proxies/m_nm_context_ext.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/proxies/nm_context_ext.hpp"
#include "naming/proxies/nm_narrowing.hpp"
#include "naming/types/nm_repository_ids.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_error.hpp"
#include "orb/base/orb_globals.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/base/orb_system_exception.hpp"
#include "orb/cdr/orb_stream.hpp"
#include "orb/invocation/orb_request.hpp"

#include <utility>

namespace quorvel::naming {

NmServiceLocator::NmServiceLocator(ObjectSource toObject) : toObject_(std::move(toObject)) {}

void NmServiceLocator::aim(std::string nameServiceUrl, std::string initUrl) {
    nameServiceUrl_ = std::move(nameServiceUrl);
    initUrl_ = std::move(initUrl);
    nmRootContext_.reset();
    nmRootContextExt_.reset();
}

std::shared_ptr<c_NmContext> NmServiceLocator::getNmRootContext() {
    orb::OrbGlobals& globals = orb::OrbGlobals::instance();
    try {
        if (nmRootContext_) {
            return nmRootContext_;
        }
        // A URL that does not convert has no fallback: its error goes on.
        const std::shared_ptr<orb::cOrbObject> object = toObject_(nameServiceUrl_);
        try {
            nmRootContext_ = m_NmContext::narrow(object);
            return nmRootContext_;
        } catch (...) {
            globals.saveError();
            const bool systemError = globals.isSavedSystemError();
            const int32_t number = globals.pendingErrorNumber();
            const int32_t retryCode = globals.retryErrorCode();
            if (!systemError || number != (retryCode | orb::OrbErrorNumber::kSystemExceptionBase) ||
                initUrl_.empty()) {
                globals.restoreError();
            }
            try {
                nmRootContext_ = rootContextViaInit();
            } catch (...) {
                globals.restoreError();  // the fallback's error is dropped
            }
            globals.dropSavedError();
            return nmRootContext_;
        }
    } catch (...) {
        globals.reraise("getNmRootContext", "");
    }
}

std::shared_ptr<c_NmContext> NmServiceLocator::rootContextViaInit() {
    const std::shared_ptr<orb::cOrbObject> init = toObject_(initUrl_);
    // Old Java servers' INIT objects speak GIOP 1.0 without service
    // contexts. The dialect is a courtesy: when it cannot be set, the
    // fallback goes on without it, and the log says why.
    try {
        if (const std::shared_ptr<orb::OrbObjectRef> ref = init ? init->getObjRef() : nullptr) {
            ref->setOption(orb::OrbRefOption::kBootstrap);
        }
    } catch (const std::exception& e) {
        orb::OrbGlobals::instance().log().line("INIT: bootstrap dialect not set: " +
                                               std::string(e.what()));
    } catch (...) {
        orb::OrbGlobals::instance().log().line("INIT: bootstrap dialect not set");
    }
    const std::shared_ptr<c_SunInitialReferences> initialReferences =
        m_SunInitialReferences::uncheckedNarrow(init);
    const std::shared_ptr<c_NmContext> root =
        nmNarrow<c_NmContext>(requiredObject(initialReferences).getFunc("NameService"), false,
                              "narrow");
    if (root) confirmNamingContext(*root);
    return root;
}

void NmServiceLocator::confirmNamingContext(c_NmContext& context) {
    // The reference's type id alone would let the narrowing pass without a
    // call (a NamingContextExt IOR is known to be a naming context), and
    // an "INIT" may hand out a reference to a server that is gone: the
    // context found answers "_is_a" before the fallback counts as done.
    orb::OrbObjectRef& ref = requiredObject(context.getObjRef());
    const std::shared_ptr<orb::OrbRequest> request = ref.createRequest("_is_a", 0);
    request->argStream().writeString(NmRepositoryId::kNamingContext);
    request->invoke(false);
    if (!request->replyStream().readBoolean()) {
        throwSystemException(orb::SystemExceptionKind::BAD_PARAM, orb::OrbMinor::kWrongType,
                             orb::CompletionStatus::No,
                             std::string("the object is not a ") + NmRepositoryId::kNamingContext);
    }
}

std::shared_ptr<c_NmContextExt> NmServiceLocator::getNmRootContextExt() {
    try {
        if (nmRootContextExt_) {
            return nmRootContextExt_;
        }
        nmRootContextExt_ = m_NmContextExt::narrow(toObject_(nameServiceUrl_));
        return nmRootContextExt_;
    } catch (...) {
        orb::OrbGlobals::instance().reraise("getNmRootContext", "");
    }
}

void NmServiceLocator::nameFoundContext(const std::shared_ptr<orb::cOrbObject>& root) {
    // The address first, then the key, each through its own getObjRef and
    // after the check that guards it.
    const std::string address = requiredObject(requiredObject(root).getObjRef()).corbalocAddress();
    const std::string key = requiredObject(root->getObjRef()).corbalocKey();
    nameServiceUrl_ = "corbaloc:" + address + "/" + key;
}

std::string nameServiceUrlAt(const std::string& address) {
    return "corbaloc:" + address + "/NameService";
}

std::string initUrlAt(const std::string& address) { return "corbaloc:" + address + "/INIT"; }

}  // namespace quorvel::naming
