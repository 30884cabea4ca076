#include "orb/invocation/orb_object_target.hpp"

#include "orb/giop/orb_ior_security.hpp"

#include <algorithm>

namespace quorvel::orb {

InvocationTarget invocationTargetOf(std::shared_ptr<const Ior> ior) {
    InvocationTarget target;
    const auto profile = ior->iiopProfile();
    target.ior = std::move(ior);
    if (!profile) return target;
    target.objectKey = profile->objectKey;
    const auto routeOf = [&](bool trustAnchorsGiven) {
        const ProfileRoute routed = routeProfile(*profile, trustAnchorsGiven);
        TargetRoute route{{}, routed.tlsRequired, routed.reason};
        for (const RoutedEndpoint& endpoint : routed.endpoints) {
            route.addresses.push_back(
                {endpoint.endpoint, profile->major, profile->minor, endpoint.tls});
        }
        return route;
    };
    target.route = routeOf(false);
    if (!target.route.tlsRequired) {
        TargetRoute anchored = routeOf(true);
        const bool differs =
            std::ranges::any_of(anchored.addresses,
                                [](const TargetAddress& address) { return address.tls; });
        if (differs) target.anchoredRoute = std::move(anchored);
    }
    const auto codeSets = profile->charCodeSets();
    if (codeSets) target.charCodeSet = codeSets->transmissionCodeSet();
    return target;
}

ObjectTarget::ObjectTarget(InvocationTarget own)
    : own_(std::make_shared<const InvocationTarget>(std::move(own))) {}

ObjectTarget::ObjectTarget(std::shared_ptr<const Ior> ior) : ownIor_(std::move(ior)) {}

const std::shared_ptr<const InvocationTarget>& ObjectTarget::own() const {
    if (!own_) own_ = std::make_shared<const InvocationTarget>(invocationTargetOf(ownIor_));
    return own_;
}

ObjectTarget::View ObjectTarget::current() const {
    std::lock_guard lock(mutex_);
    if (forward_) return {forward_, true};
    return {own(), false};
}

void ObjectTarget::forwardTo(Ior ior, bool permanent) {
    auto target = std::make_shared<const InvocationTarget>(
        invocationTargetOf(std::make_shared<const Ior>(std::move(ior))));
    std::lock_guard lock(mutex_);
    answered_.reset();
    if (permanent) {
        ownIor_ = target->ior;
        own_ = std::move(target);
        forward_.reset();
        return;
    }
    forward_ = std::move(target);
}

void ObjectTarget::dropForward(const std::shared_ptr<const InvocationTarget>& failed) {
    std::lock_guard lock(mutex_);
    if (!forward_ || forward_ != failed) return;
    forward_.reset();
    answered_.reset();
}

std::shared_ptr<const Ior> ObjectTarget::currentIor() const {
    std::lock_guard lock(mutex_);
    return forward_ ? forward_->ior : ownIor_;
}

std::shared_ptr<const Ior> ObjectTarget::ownIor() const {
    std::lock_guard lock(mutex_);
    return ownIor_;
}

std::string ObjectTarget::typeId() const {
    std::lock_guard lock(mutex_);
    if (forward_ && !forward_->ior->typeId.empty()) return forward_->ior->typeId;
    return ownIor_ ? ownIor_->typeId : std::string();
}

void ObjectTarget::noteAnsweringAddress(const TargetAddress& address) {
    std::lock_guard lock(mutex_);
    answered_ = address;
}

std::optional<TargetAddress> ObjectTarget::answeringAddress() const {
    std::lock_guard lock(mutex_);
    return answered_;
}

uint8_t ObjectTarget::giopMinorFor(const TargetAddress& address, uint8_t maxGiopMinor) const {
    return bootstrapDialect() ? 0 : std::min(address.minor, maxGiopMinor);
}

}  // namespace quorvel::orb
