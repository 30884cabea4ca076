#include "invocation/orb_object_target.hpp"

#include <algorithm>

InvocationTarget invocationTargetOf(const Ior& ior) {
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

ObjectTarget::ObjectTarget(InvocationTarget own, std::optional<Ior> ior)
    : ior_(std::move(ior)), own_(std::make_shared<const InvocationTarget>(std::move(own))) {}

ObjectTarget::View ObjectTarget::current() const {
    std::lock_guard lock(mutex_);
    if (forward_) return {forward_->target, true};
    return {own_, false};
}

void ObjectTarget::forwardTo(Ior ior, bool permanent) {
    auto target = std::make_shared<const InvocationTarget>(invocationTargetOf(ior));
    std::lock_guard lock(mutex_);
    answered_.reset();
    if (permanent) {
        ior_ = std::move(ior);
        own_ = std::move(target);
        forward_.reset();
        return;
    }
    forward_ = Forward{std::move(ior), std::move(target)};
}

void ObjectTarget::dropForward(const std::shared_ptr<const InvocationTarget>& failed) {
    std::lock_guard lock(mutex_);
    if (!forward_ || forward_->target != failed) return;
    forward_.reset();
    answered_.reset();
}

bool ObjectTarget::hasForward() const {
    std::lock_guard lock(mutex_);
    return forward_.has_value();
}

std::optional<Ior> ObjectTarget::currentIor() const {
    std::lock_guard lock(mutex_);
    if (forward_) return forward_->ior;
    return ior_;
}

std::optional<Ior> ObjectTarget::ownIor() const {
    std::lock_guard lock(mutex_);
    return ior_;
}

std::string ObjectTarget::typeId() const {
    std::lock_guard lock(mutex_);
    if (forward_ && !forward_->ior.typeId.empty()) return forward_->ior.typeId;
    return ior_ ? ior_->typeId : std::string();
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
