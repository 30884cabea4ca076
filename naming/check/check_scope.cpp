#include "naming/check/check_scope.hpp"

#include "naming/harness/call_outcomes.hpp"
#include "naming/harness/run_interrupt.hpp"
#include "naming/harness/scratch_context.hpp"
#include "naming/harness/unreachable_object.hpp"
#include "naming/proxies/m_nm_context_ext.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/proxies/nm_context_ext.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_interfaces.hpp"

namespace quorvel::naming::check {

CheckScope::CheckScope(std::shared_ptr<c_NmContext> work, harness::Components workPath,
                       harness::ScratchContext& scratch, const CheckSettings& settings,
                       std::string objectPrefix)
    : work_(std::move(work)),
      workPath_(std::move(workPath)),
      scratch_(scratch),
      settings_(settings),
      objectPrefix_(std::move(objectPrefix)) {}

c_NmContext& CheckScope::root() { return *scratch_.root(); }

std::shared_ptr<orb::cOrbObject> CheckScope::object() {
    return harness::unreachableObject(*work_->getObjRef()->core(), kCheckObjectTypeId,
                                      objectPrefix_ + "/" + std::to_string(++objects_));
}

std::shared_ptr<c_NmContext> CheckScope::newContext() {
    std::shared_ptr<c_NmContext> context = work_->newContext();
    scratch_.own(context);
    return context;
}

std::shared_ptr<c_NmContext> CheckScope::bindNewContext(const harness::Name& n) {
    return bindNewContext(*work_, n);
}

std::shared_ptr<c_NmContext> CheckScope::bindNewContext(c_NmContext& in, const harness::Name& n) {
    std::shared_ptr<c_NmContext> context = in.bindNewContext(n);
    scratch_.own(context);
    return context;
}

std::shared_ptr<c_NmContextExt> CheckScope::extended(std::string& why) {
    try {
        std::shared_ptr<c_NmContextExt> ext = m_NmContextExt::narrow(work_);
        if (!ext) why = "the work context narrowed to no NamingContextExt";
        return ext;
    } catch (...) {
        why = "the server's contexts are no NamingContextExt: " + harness::currentErrorText();
        return nullptr;
    }
}

void CheckScope::step(std::string sent, std::string expected) {
    harness::stopIfInterrupted();
    sent_ = std::move(sent);
    expected_ = std::move(expected);
}

}  // namespace quorvel::naming::check
