#include "orb/invocation/orb_call.hpp"

#include <algorithm>
#include <vector>

namespace quorvel::orb {

namespace {

// The calls under way on this thread, outermost first. A call kept on the
// heap may end out of order, so it leaves from wherever it stands.
thread_local std::vector<const OrbCall*> underWay;

}  // namespace

OrbCall::OrbCall(std::chrono::milliseconds budget, std::shared_ptr<const OrbClock> clock)
    : clock_(clock ? std::move(clock) : OrbClock::steady()),
      started_(clock_->now()),
      deadline_(Deadline::after(budget, clock_)) {
    for (const OrbCall* outer : underWay) {
        deadline_ = Deadline::earlierOf(deadline_, outer->deadline_);
    }
    underWay.push_back(this);
}

OrbCall::~OrbCall() {
    const auto found = std::find(underWay.rbegin(), underWay.rend(), this);
    if (found != underWay.rend()) underWay.erase(std::next(found).base());
}

void OrbCall::checkDeadline(const std::string& stage, CompletionStatus completed) const {
    if (expired()) deadline_.raisePassed(stage, completed);
}

}  // namespace quorvel::orb
