// One user-level call: its deadline, kept in one place.
//
// A call is a scope on its caller's thread: the proxies open one around
// each operation (request, invoke and the reading of the reply), the ORB
// one around each invoke, each checked narrowing and each corbaname
// resolution. A call opened while another is under way on the same thread
// (a checked narrowing while a reply is decoded, a forward, a corbaname
// resolve) is nested: it runs under the earlier of its own deadline and the
// outer ones, so a user-level call never takes longer than its own
// deadline. Calls on other threads never count, and neither does a request
// object kept alive after its call ended.
#pragma once

#include "orb/base/orb_clock.hpp"
#include "orb/base/orb_deadline.hpp"
#include "orb/base/orb_system_exception.hpp"

#include <chrono>
#include <memory>
#include <string>

namespace quorvel::orb {

class OrbCall {
public:
    // budget 0: no deadline of its own. The deadline falls on clock (the
    // ORB's; none: the steady clock). An outer call on another clock
    // bounds it only when it has no deadline of its own: time points of
    // two clocks cannot be compared.
    explicit OrbCall(std::chrono::milliseconds budget,
                     std::shared_ptr<const OrbClock> clock = nullptr);
    ~OrbCall();
    OrbCall(const OrbCall&) = delete;
    OrbCall& operator=(const OrbCall&) = delete;

    // Time since the call began, on its clock.
    OrbClock::duration elapsed() const { return clock_->now() - started_; }
    // The earliest deadline of this call and the calls it is nested in,
    // with the budget of the call whose deadline holds; none when none has
    // one.
    const Deadline& deadline() const { return deadline_; }
    bool expired() const { return deadline_.expired(); }
    // Past the deadline: raises TIMEOUT naming what was under way.
    void checkDeadline(const std::string& stage, CompletionStatus completed) const;

private:
    std::shared_ptr<const OrbClock> clock_;
    OrbClock::time_point started_;
    Deadline deadline_;
};

}  // namespace quorvel::orb
