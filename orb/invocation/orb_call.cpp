#include "orb/invocation/orb_call.hpp"

#include <algorithm>
#include <vector>

namespace quorvel::orb {

namespace {

// The calls under way on this thread, outermost first. A call kept on the
// heap may end out of order, so it leaves from wherever it stands.
thread_local std::vector<const OrbCall*> underWay;

}  // namespace

OrbCall::OrbCall(std::chrono::milliseconds budget)
    : started_(Clock::now()),
      deadline_(budget.count() > 0 ? started_ + budget : Clock::time_point::max()),
      budget_(budget) {
    for (const OrbCall* outer : underWay) {
        if (outer->deadline_ < deadline_) {
            deadline_ = outer->deadline_;
            budget_ = outer->budget_;
        }
    }
    underWay.push_back(this);
}

OrbCall::~OrbCall() {
    const auto found = std::find(underWay.rbegin(), underWay.rend(), this);
    if (found != underWay.rend()) underWay.erase(std::next(found).base());
}

void OrbCall::checkDeadline(const std::string& stage, CompletionStatus completed) const {
    if (!expired()) return;
    throwDeadlinePassed(stage, budget_, completed);
}

}  // namespace quorvel::orb
