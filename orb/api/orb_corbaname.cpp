#include "orb/api/orb_corbaname.hpp"

#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_error.hpp"
#include "orb/base/orb_globals.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/base/orb_system_exception.hpp"
#include "orb/base/orb_wire_text.hpp"
#include "orb/giop/orb_ior.hpp"
#include "orb/invocation/orb_call.hpp"
#include "orb/invocation/orb_request.hpp"
#include "orb/invocation/orb_runtime.hpp"

namespace quorvel::orb {

namespace {

const char* const kResolve = "resolve_str";

// A user exception of the naming context, known by its repository id only:
// the ORB has no type to read its members into.
class CorbanameUserException : public cOrbException {
public:
    explicit CorbanameUserException(std::string repositoryId)
        : repositoryId_(std::move(repositoryId)) {}

    std::string TypeId() const override { return repositoryId_; }
    std::string Source() const override { return source_; }
    std::string Description() const override {
        return "CORBA User Exception: [" + shownWireText(repositoryId_) + "]" + post_;
    }
    void addInfos(const std::string& sourcePrefix, const std::string& postDescr) override {
        orbJoinInfos(source_, post_, sourcePrefix, postDescr);
    }
    void readMe(OrbStream&) override {}
    void writeMe(OrbStream& out) override { out.writeString(repositoryId_); }

private:
    std::string repositoryId_;
    std::string source_;
    std::string post_;
};

}  // namespace

std::shared_ptr<OrbObjectRef> resolveCorbaname(const std::shared_ptr<OrbCore>& core,
                                               const std::shared_ptr<OrbRuntime>& runtime,
                                               CorbanameUrl url) {
    auto context = OrbObjectRef::fromCorbaloc(core, runtime, std::move(url.context));
    if (url.stringName.empty()) return context;
    // The reply is read under it too.
    const OrbCall call(runtime->settings().snapshot()->deadline, runtime->clock());
    auto request = context->createRequest(kResolve, 0);
    request->argStream().writeString(url.stringName);
    if (request->invoke(true)) {
        const std::string id = request->replyStream().readString();
        OrbGlobals::instance().raiseUserException(std::make_shared<CorbanameUserException>(id));
    }
    Ior resolved = readIor(request->replyStream());
    if (resolved.isNil()) return nullptr;
    return OrbObjectRef::fromIor(core, runtime, std::move(resolved));
}

}  // namespace quorvel::orb
