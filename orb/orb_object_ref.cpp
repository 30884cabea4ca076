#include "orb_object_ref.hpp"

#include "orb_core.hpp"
#include "orb_globals.hpp"
#include "orb_interfaces.hpp"
#include "orb_request.hpp"
#include "orb_system_exception.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <vector>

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
            if (found != bases.end()) open.insert(open.end(), found->second.begin(), found->second.end());
        }
        return false;
    }
};

}  // namespace

OrbObjectRef::OrbObjectRef(std::shared_ptr<OrbCore> core, Kind kind)
    : core_(std::move(core)), kind_(kind) {}

std::shared_ptr<OrbObjectRef> OrbObjectRef::fromIor(std::shared_ptr<OrbCore> core, Ior ior) {
    auto ref = std::shared_ptr<OrbObjectRef>(new OrbObjectRef(std::move(core), Kind::Ior));
    ref->ior_ = std::move(ior);
    return ref;
}

std::shared_ptr<OrbObjectRef> OrbObjectRef::fromCorbaloc(std::shared_ptr<OrbCore> core,
                                                         CorbalocUrl url) {
    auto ref = std::shared_ptr<OrbObjectRef>(new OrbObjectRef(std::move(core), Kind::Corbaloc));
    ref->corbaloc_ = std::move(url);
    return ref;
}

std::shared_ptr<OrbRequest> OrbObjectRef::createRequest(const std::string& operation,
                                                        int32_t flags) {
    try {
        if (flags != 0) {
            throwSystemException(SystemExceptionKind::BAD_PARAM, OrbMinor::kBadOption,
                                 CompletionStatus::No,
                                 "unknown request flags " + std::to_string(flags));
        }
        if (!core_) {
            throwSystemException(SystemExceptionKind::INITIALIZE, OrbMinor::kNoOrb,
                                 CompletionStatus::No, "the reference belongs to no ORB");
        }
        // The char code set is fixed now, because the arguments are written
        // before the request goes out: the one negotiated with the target's
        // offer, else the ORB's fallback. The request then goes on a
        // connection for that set.
        const OrbSettings settings = core_->settings();
        CharCodeSet codeSet = CharCodeSet::Latin1;
        if (!bootstrap_ && settings.maxGiopMinor >= 1) {
            const InvocationTarget target = currentTarget();
            const bool giop11 =
                !target.addresses.empty() && target.addresses.front().minor >= 1;
            if (giop11) codeSet = target.charCodeSet.value_or(settings.fallbackCharCodeSet);
        }
        return std::make_shared<OrbRequest>(shared_from_this(), operation, codeSet);
    } catch (...) {
        OrbGlobals::instance().reraise("createRequest", "");
    }
}

void OrbObjectRef::checkType(const std::string& repositoryId, bool check, int32_t /*flags*/) {
    if (!check) return;
    try {
        if (Derivations::instance().fits(typeId(), repositoryId)) return;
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

void OrbObjectRef::registerDerivation(const std::string& derived, const std::string& base) {
    Derivations& derivations = Derivations::instance();
    std::lock_guard lock(derivations.mutex);
    derivations.bases[derived].insert(base);
}

const Ior* OrbObjectRef::currentIor() const {
    if (forward_) return &*forward_;
    return kind_ == Kind::Ior ? &ior_ : nullptr;
}

std::optional<TargetAddress> OrbObjectRef::shownAddress() const {
    if (answered_) return answered_;
    if (const Ior* ior = currentIor()) {
        const auto profile = ior->iiopProfile();
        if (!profile) return std::nullopt;
        return TargetAddress{profile->endpoint, profile->major, profile->minor};
    }
    if (corbaloc_.addresses.empty()) return std::nullopt;
    const CorbalocAddress& first = corbaloc_.addresses.front();
    return TargetAddress{{first.host, first.port}, first.major, first.minor};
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
        return formatCorbalocAddress(shown);
    } catch (...) {
        OrbGlobals::instance().reraise("corbalocAddress", "");
    }
}

std::string OrbObjectRef::corbalocKey() const {
    try {
        const Ior* ior = currentIor();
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
            bootstrap_ = false;
        } else if (number == OrbRefOption::kBootstrap) {
            bootstrap_ = true;
        } else {
            throwSystemException(SystemExceptionKind::BAD_PARAM, OrbMinor::kBadOption,
                                 CompletionStatus::No,
                                 "unknown reference option " + std::to_string(number));
        }
    } catch (...) {
        OrbGlobals::instance().reraise("setOption", "");
    }
}

uint8_t OrbObjectRef::giopMinorFor(const TargetAddress& address, uint8_t maxGiopMinor) const {
    return bootstrap_ ? 0 : std::min(address.minor, maxGiopMinor);
}

std::string OrbObjectRef::typeId() const {
    if (forward_ && !forward_->typeId.empty()) return forward_->typeId;
    return kind_ == Kind::Ior ? ior_.typeId : std::string();
}

Ior OrbObjectRef::toIor() const {
    if (kind_ == Kind::Ior) return ior_;
    Ior ior;
    for (const CorbalocAddress& address : corbaloc_.addresses) {
        IiopProfile profile;
        profile.major = address.major;
        profile.minor = address.minor;
        profile.endpoint = {address.host, address.port};
        profile.objectKey = corbaloc_.key;
        ior.profiles.push_back(encodeIiopProfile(profile));
    }
    return ior;
}

std::string OrbObjectRef::toString() const { return iorToString(toIor()); }

InvocationTarget OrbObjectRef::targetOf(const Ior& ior) const {
    InvocationTarget target;
    target.ior = ior;
    const auto profile = ior.iiopProfile();
    if (!profile) return target;
    target.objectKey = profile->objectKey;
    target.addresses.push_back({profile->endpoint, profile->major, profile->minor});
    for (const IiopEndpoint& alternate : profile->alternateEndpoints()) {
        target.addresses.push_back({alternate, profile->major, profile->minor});
    }
    const auto codeSets = profile->charCodeSets();
    if (codeSets) target.charCodeSet = codeSets->transmissionCodeSet();
    return target;
}

InvocationTarget OrbObjectRef::targetOf(const CorbalocUrl& url) const {
    InvocationTarget target;
    target.objectKey = url.key;
    for (const CorbalocAddress& address : url.addresses) {
        target.addresses.push_back({{address.host, address.port}, address.major, address.minor});
    }
    return target;
}

InvocationTarget OrbObjectRef::currentTarget() const {
    if (forward_) return targetOf(*forward_);
    if (kind_ == Kind::Ior) return targetOf(ior_);
    return targetOf(corbaloc_);
}

void OrbObjectRef::forwardTo(Ior ior, bool permanent) {
    answered_.reset();
    if (permanent) {
        kind_ = Kind::Ior;
        ior_ = std::move(ior);
        forward_.reset();
        return;
    }
    forward_ = std::move(ior);
}

void OrbObjectRef::dropForward() {
    forward_.reset();
    answered_.reset();
}

void OrbObjectRef::noteAnsweringAddress(const TargetAddress& address) { answered_ = address; }
