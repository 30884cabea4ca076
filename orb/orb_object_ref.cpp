#include "orb_object_ref.hpp"

#include "orb_connection.hpp"
#include "orb_core.hpp"
#include "orb_globals.hpp"
#include "orb_interfaces.hpp"
#include "orb_request.hpp"
#include "orb_system_exception.hpp"

#include <algorithm>

namespace {

const char* const kCorbanameResolve = "resolve_str";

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

std::shared_ptr<OrbObjectRef> OrbObjectRef::fromCorbaname(std::shared_ptr<OrbCore> core,
                                                          CorbanameUrl url) {
    auto ref = std::shared_ptr<OrbObjectRef>(new OrbObjectRef(std::move(core), Kind::Corbaname));
    ref->corbaloc_ = std::move(url.context);
    ref->stringName_ = std::move(url.stringName);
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
        // before the request goes out: the target's offer, unless the
        // connection to it already settled on one.
        const OrbSettings settings = core_->settings();
        CharCodeSet codeSet = CharCodeSet::Latin1;
        if (!bootstrap_ && settings.maxGiopMinor >= 1) {
            const InvocationTarget target = currentTarget();
            const bool giop11 =
                !target.addresses.empty() && target.addresses.front().minor >= 1;
            const auto settled =
                target.addresses.empty()
                    ? std::nullopt
                    : core_->connections().settledCodeSet(target.addresses.front().endpoint);
            if (settled) {
                codeSet = *settled;
            } else if (giop11 && (target.offersUtf8 ||
                                  settings.fallbackCharCodeSet == CharCodeSet::Utf8)) {
                codeSet = CharCodeSet::Utf8;
            }
        }
        return std::make_shared<OrbRequest>(shared_from_this(), operation, codeSet);
    } catch (...) {
        OrbGlobals::instance().reraise("createRequest", "");
    }
}

void OrbObjectRef::checkType(const std::string& repositoryId, bool check, int32_t /*flags*/) {
    if (!check) return;
    try {
        if (typeId() == repositoryId) return;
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

std::string OrbObjectRef::typeId() const {
    if (forward_ && !forward_->typeId.empty()) return forward_->typeId;
    return kind_ == Kind::Ior ? ior_.typeId : std::string();
}

Ior OrbObjectRef::toIor() const {
    if (kind_ == Kind::Ior) return ior_;
    if (kind_ == Kind::Corbaname) {
        // What a corbaname URL names is known only once it was resolved.
        if (!forward_) const_cast<OrbObjectRef*>(this)->currentTarget();
        if (forward_) return *forward_;
    }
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
    target.offersUtf8 = codeSets && codeSets->offers(CharCodeSet::Utf8);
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

InvocationTarget OrbObjectRef::currentTarget() {
    if (forward_) return targetOf(*forward_);
    if (kind_ == Kind::Ior) return targetOf(ior_);
    if (kind_ == Kind::Corbaname && !corbanameResolved_ && !stringName_.empty()) {
        auto context = OrbObjectRef::fromCorbaloc(core_, corbaloc_);
        auto request = context->createRequest(kCorbanameResolve, 0);
        request->argStream().writeString(stringName_);
        if (request->invoke(true)) {
            const std::string id = request->replyStream().readString();
            throwSystemException(SystemExceptionKind::OBJECT_NOT_EXIST, 0, CompletionStatus::No,
                                 "the name \"" + stringName_ +
                                     "\" of the corbaname URL could not be resolved: " + id);
        }
        Ior resolved = readIor(request->replyStream());
        if (resolved.isNil()) {
            throwSystemException(SystemExceptionKind::OBJECT_NOT_EXIST, 0, CompletionStatus::No,
                                 "the name \"" + stringName_ +
                                     "\" of the corbaname URL is bound to a nil reference");
        }
        forward_ = std::move(resolved);
        corbanameResolved_ = true;
        return targetOf(*forward_);
    }
    return targetOf(corbaloc_);
}

void OrbObjectRef::forwardTo(Ior ior, bool permanent) {
    answered_.reset();
    if (permanent && kind_ != Kind::Corbaname) {
        kind_ = Kind::Ior;
        ior_ = std::move(ior);
        forward_.reset();
        return;
    }
    forward_ = std::move(ior);
}

void OrbObjectRef::dropForward() {
    // A resolved corbaname keeps its target: the URL itself names no object.
    if (kind_ == Kind::Corbaname && corbanameResolved_) return;
    forward_.reset();
    answered_.reset();
}

void OrbObjectRef::noteAnsweringAddress(const TargetAddress& address) { answered_ = address; }
