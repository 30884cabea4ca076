#include "check_scope.hpp"

#include "check_calls.hpp"
#include "check_interrupt.hpp"
#include "m_nm_context_ext.hpp"
#include "nm_context.hpp"
#include "nm_context_ext.hpp"
#include "api/orb_core.hpp"
#include "base/orb_interfaces.hpp"
#include "giop/orb_ior.hpp"
#include "api/orb_object_ref.hpp"
#include "scratch_context.hpp"

namespace {

// Where the check's references point: a port nobody listens on, on the
// server's own loopback, refused at once; nothing should ever call them.
constexpr const char* kObjectHost = "127.0.0.1";
constexpr uint16_t kObjectPort = 1;

}  // namespace

CheckScope::CheckScope(std::shared_ptr<c_NmContext> work, ScratchContext& scratch, int32_t scale,
                       std::string objectPrefix)
    : work_(std::move(work)),
      scratch_(scratch),
      scale_(scale),
      objectPrefix_(std::move(objectPrefix)) {}

std::shared_ptr<cOrbObject> CheckScope::object() {
    IiopProfile profile;
    profile.major = 1;
    profile.minor = 2;
    profile.endpoint = {kObjectHost, kObjectPort};
    const std::string key = objectPrefix_ + "/" + std::to_string(++objects_);
    profile.objectKey.assign(key.begin(), key.end());
    Ior ior;
    ior.typeId = kCheckObjectTypeId;
    ior.profiles.push_back(encodeIiopProfile(profile));
    return work_->getObjRef()->core()->stringToObject(iorToString(ior));
}

std::shared_ptr<c_NmContext> CheckScope::newContext() {
    std::shared_ptr<c_NmContext> context = work_->newContext();
    scratch_.own(context);
    return context;
}

std::shared_ptr<c_NmContext> CheckScope::bindNewContext(const Name& n) {
    std::shared_ptr<c_NmContext> context = work_->bindNewContext(n);
    scratch_.own(context);
    return context;
}

std::shared_ptr<c_NmContextExt> CheckScope::extended(std::string& why) {
    try {
        std::shared_ptr<c_NmContextExt> ext = m_NmContextExt::narrow(work_);
        if (!ext) why = "the work context narrowed to no NamingContextExt";
        return ext;
    } catch (...) {
        why = "the server's contexts are no NamingContextExt: " + currentErrorText();
        return nullptr;
    }
}

void CheckScope::step(std::string sent, std::string expected) {
    stopIfInterrupted();
    sent_ = std::move(sent);
    expected_ = std::move(expected);
}
