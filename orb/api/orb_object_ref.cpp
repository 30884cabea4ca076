#include "orb/api/orb_object_ref.hpp"

#include "orb/base/orb_globals.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/base/orb_system_exception.hpp"
#include "orb/giop/orb_ior_security.hpp"
#include "orb/invocation/orb_call.hpp"
#include "orb/invocation/orb_request.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace quorvel::orb {

namespace {

// Type ids registered as deriving from others: derived -> its bases.
struct Derivations {
    std::mutex mutex;
    std::map<std::string, std::set<std::string>> bases;

    static Derivations& instance() {
        static Derivations derivations;
        return derivations;
    }

    // Whether type is wanted or derives from it, following registered
    // derivations (bounded: each type is looked at once).
    bool fits(const std::string& type, const std::string& wanted) {
        std::lock_guard lock(mutex);
        std::set<std::string> seen;
        std::vector<std::string> open{type};
        while (!open.empty()) {
            const std::string next = std::move(open.back());
            open.pop_back();
            if (next == wanted) return true;
            if (!seen.insert(next).second) continue;
            const auto found = bases.find(next);
            if (found != bases.end())
                open.insert(open.end(), found->second.begin(), found->second.end());
        }
        return false;
    }
};

InvocationTarget targetOf(const CorbalocUrl& url) {
    InvocationTarget target;
    target.objectKey = url.key;
    bool anyTls = false;
    for (const CorbalocAddress& address : url.addresses) {
        target.route.addresses.push_back(
            {{address.host, address.port}, address.major, address.minor, address.tls});
        anyTls = anyTls || address.tls;
    }
    // Each address keeps its own transport: an ssliop one is only ever TLS.
    if (anyTls) target.route.reason = "the address is an ssliop (TLS) address";
    return target;
}

}  // namespace

OrbObjectRef::OrbObjectRef(std::shared_ptr<OrbCore> core, std::shared_ptr<OrbRuntime> runtime,
                           std::shared_ptr<ObjectTarget> target, CorbalocUrl corbaloc)
    : core_(std::move(core)),
      runtime_(std::move(runtime)),
      target_(std::move(target)),
      corbaloc_(std::move(corbaloc)) {}

std::shared_ptr<OrbObjectRef> OrbObjectRef::fromIor(std::shared_ptr<OrbCore> core,
                                                    std::shared_ptr<OrbRuntime> runtime, Ior ior) {
    return std::shared_ptr<OrbObjectRef>(new OrbObjectRef(
        std::move(core), std::move(runtime),
        std::make_shared<ObjectTarget>(std::make_shared<const Ior>(std::move(ior))),
        CorbalocUrl{}));
}

std::shared_ptr<OrbObjectRef> OrbObjectRef::fromCorbaloc(std::shared_ptr<OrbCore> core,
                                                         std::shared_ptr<OrbRuntime> runtime,
                                                         CorbalocUrl url) {
    InvocationTarget target = targetOf(url);
    return std::shared_ptr<OrbObjectRef>(
        new OrbObjectRef(std::move(core), std::move(runtime),
                         std::make_shared<ObjectTarget>(std::move(target)), std::move(url)));
}

std::shared_ptr<OrbRequest> OrbObjectRef::createRequest(const std::string& operation,
                                                        int32_t flags) {
    try {
        if (flags != 0) {
            throwSystemException(SystemExceptionKind::BAD_PARAM, OrbMinor::kBadOption,
                                 CompletionStatus::No,
                                 "unknown request flags " + std::to_string(flags));
        }
        if (!runtime_) {
            throwSystemException(SystemExceptionKind::INITIALIZE, OrbMinor::kNoOrb,
                                 CompletionStatus::No, "the reference belongs to no ORB");
        }
        // The char code set is fixed now, because the arguments are written
        // before the request goes out: the one negotiated with the target's
        // offer, else the ORB's fallback. The request then goes on a
        // connection for that set.
        const std::shared_ptr<const OrbSettings> settings = runtime_->settings().snapshot();
        CharCodeSet codeSet = CharCodeSet::Latin1;
        if (!target_->bootstrapDialect() && settings->maxGiopMinor >= 1) {
            const std::shared_ptr<const InvocationTarget> target = target_->current().target;
            const std::vector<TargetAddress>& addresses = target->route.addresses;
            const bool giop11 = !addresses.empty() && addresses.front().minor >= 1;
            if (giop11) codeSet = target->charCodeSet.value_or(settings->fallbackCharCodeSet);
        }
        return std::make_shared<OrbRequest>(core_, runtime_, target_, operation, codeSet);
    } catch (...) {
        OrbGlobals::instance().reraise("createRequest", "");
    }
}

void OrbObjectRef::checkType(const std::string& repositoryId, bool check, int32_t /*flags*/) {
    if (!check) return;
    try {
        if (Derivations::instance().fits(typeId(), repositoryId)) return;
        const OrbCall call = startCall();
        auto request = createRequest("_is_a", 0);
        request->argStream().writeString(repositoryId);
        request->invoke(false);
        if (!request->replyStream().readBoolean()) {
            const std::string actual = typeId();
            throwSystemException(SystemExceptionKind::BAD_PARAM, OrbMinor::kWrongType,
                                 CompletionStatus::No,
                                 "the object is not a " + repositoryId +
                                     (actual.empty() ? std::string() : " but a " + actual));
        }
    } catch (...) {
        OrbGlobals::instance().reraise("checkType", "");
    }
}

OrbCall OrbObjectRef::startCall() const {
    if (!runtime_) return OrbCall(std::chrono::milliseconds(0));
    return OrbCall(runtime_->settings().snapshot()->deadline, runtime_->clock());
}

void OrbObjectRef::registerDerivation(const std::string& derived, const std::string& base) {
    Derivations& derivations = Derivations::instance();
    std::lock_guard lock(derivations.mutex);
    derivations.bases[derived].insert(base);
}

std::optional<TargetAddress> OrbObjectRef::shownAddress() const {
    if (auto answered = target_->answeringAddress()) return answered;
    // The first address calls would go to: a TLS-only reference's SSL
    // port, not its IIOP port 0.
    const bool anchors = runtime_ && runtime_->settings().snapshot()->tls.trustAnchorsGiven();
    const std::vector<TargetAddress>& addresses =
        target_->current().target->routeFor(anchors).addresses;
    if (addresses.empty()) return std::nullopt;
    return addresses.front();
}

std::string OrbObjectRef::corbalocAddress() const {
    try {
        const auto address = shownAddress();
        if (!address) {
            throwSystemException(SystemExceptionKind::INV_OBJREF, OrbMinor::kNoProfile,
                                 CompletionStatus::No, "the reference has no IIOP profile");
        }
        CorbalocAddress shown;
        shown.major = address->major;
        shown.minor = address->minor;
        shown.host = address->endpoint.host;
        shown.port = address->endpoint.port;
        shown.tls = address->tls;
        return formatCorbalocAddress(shown);
    } catch (...) {
        OrbGlobals::instance().reraise("corbalocAddress", "");
    }
}

std::string OrbObjectRef::corbalocKey() const {
    try {
        const std::shared_ptr<const Ior> ior = target_->currentIor();
        if (!ior) return escapeUrlOctets(corbaloc_.key);
        const auto profile = ior->iiopProfile();
        if (!profile) {
            throwSystemException(SystemExceptionKind::INV_OBJREF, OrbMinor::kNoProfile,
                                 CompletionStatus::No, "the reference has no IIOP profile");
        }
        return escapeUrlOctets(profile->objectKey);
    } catch (...) {
        OrbGlobals::instance().reraise("corbalocKey", "");
    }
}

void OrbObjectRef::setOption(int32_t number) {
    try {
        if (number == OrbRefOption::kDefaults) {
            target_->setBootstrapDialect(false);
        } else if (number == OrbRefOption::kBootstrap) {
            target_->setBootstrapDialect(true);
        } else {
            throwSystemException(SystemExceptionKind::BAD_PARAM, OrbMinor::kBadOption,
                                 CompletionStatus::No,
                                 "unknown reference option " + std::to_string(number));
        }
    } catch (...) {
        OrbGlobals::instance().reraise("setOption", "");
    }
}

std::string OrbObjectRef::typeId() const { return target_->typeId(); }

Ior OrbObjectRef::toIor() const {
    // What writeObject sends is the reference itself, not a temporary
    // forward; a permanent one has become the reference.
    if (const std::shared_ptr<const Ior> own = target_->ownIor()) return *own;
    Ior ior;
    for (const CorbalocAddress& address : corbaloc_.addresses) {
        IiopProfile profile;
        profile.major = address.major;
        profile.minor = address.minor;
        profile.endpoint = {address.host, address.port};
        profile.objectKey = corbaloc_.key;
        if (address.tls) {
            // TLS only: no IIOP port, the SSL port in its component. IIOP
            // 1.0 carries no components, so the profile is at least 1.1.
            using namespace AssociationOption;
            constexpr uint16_t kRequired = kIntegrity | kConfidentiality | kEstablishTrustInTarget;
            profile.minor = std::max<uint8_t>(profile.minor, 1);
            profile.endpoint.port = 0;
            profile.components.push_back(
                encodeSslSecTrans({static_cast<uint16_t>(kRequired | kEstablishTrustInClient),
                                   kRequired, address.port}));
        }
        ior.profiles.push_back(encodeIiopProfile(profile));
    }
    return ior;
}

std::string OrbObjectRef::toString() const { return iorToString(toIor()); }

}  // namespace quorvel::orb
