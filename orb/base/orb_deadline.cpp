#include "orb/base/orb_deadline.hpp"

#include <utility>

namespace quorvel::orb {

namespace {

[[noreturn]] void raiseTimeout(CompletionStatus completed, const std::string& detail) {
    throwSystemException(SystemExceptionKind::TIMEOUT, 0, completed, detail);
}

}  // namespace

Deadline Deadline::after(std::chrono::milliseconds budget, std::shared_ptr<const OrbClock> clock) {
    if (budget.count() <= 0) return Deadline();
    const OrbClock::time_point now = clock->now();
    return Deadline(now + budget, budget, std::move(clock));
}

const Deadline& Deadline::earlierOf(const Deadline& a, const Deadline& b) {
    if (!b.bounded()) return a;
    if (!a.bounded()) return b;
    if (a.clock_ != b.clock_) return a;
    return b.at_ < a.at_ ? b : a;
}

OrbClock::duration Deadline::remaining() const {
    if (!bounded()) return OrbClock::duration::max();
    const OrbClock::duration left = at_ - clock_->now();
    return left > OrbClock::duration::zero() ? left : OrbClock::duration::zero();
}

std::string Deadline::budgetText() const { return std::to_string(budget_.count()) + " ms"; }

void Deadline::raisePassed(const std::string& stage, CompletionStatus completed) const {
    raiseTimeout(completed, stage + ": the call's deadline of " + budgetText() + " has passed");
}

void Deadline::raiseNotConnected(const std::string& attempt) const {
    throwSystemException(SystemExceptionKind::TRANSIENT, OrbMinor::kConnectFailed,
                         CompletionStatus::No, attempt + " within " + budgetText());
}

void Deadline::raiseNoReply(const std::string& endpoint) const {
    raiseTimeout(CompletionStatus::Maybe, "no reply from " + endpoint + " within " + budgetText());
}

}  // namespace quorvel::orb
