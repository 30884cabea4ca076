// One user-level call: its deadline and its retry rules, kept in one place.
//
// A request's call is under way from its invoke until the request is gone,
// so reading and decoding its reply count as part of it. A request made on
// the same thread while another call is under way (a checked narrowing
// while a reply is decoded, a forward, the resolution of a corbaname URL)
// is nested: it runs under the earlier of its own deadline and the outer
// ones, so a user-level call never takes longer than its own deadline.
#pragma once

#include "orb_system_exception.hpp"

#include <chrono>
#include <string>

class OrbCall {
public:
    using Clock = std::chrono::steady_clock;

    // budget 0: no deadline of its own.
    explicit OrbCall(std::chrono::milliseconds budget);
    ~OrbCall();
    OrbCall(const OrbCall&) = delete;
    OrbCall& operator=(const OrbCall&) = delete;

    Clock::time_point started() const { return started_; }
    // The earliest deadline of this call and the calls it is nested in;
    // time_point::max() when none has one.
    Clock::time_point deadline() const { return deadline_; }
    // The budget of the call whose deadline holds, for messages.
    std::chrono::milliseconds budget() const { return budget_; }
    bool expired() const { return deadline_ != Clock::time_point::max() && Clock::now() >= deadline_; }
    // Past the deadline: raises TIMEOUT naming what was under way.
    void checkDeadline(const std::string& stage, CompletionStatus completed) const;
    // The TIMEOUT of a call whose deadline of budget passed during stage.
    [[noreturn]] static void raiseDeadlinePassed(const std::string& stage,
                                                 std::chrono::milliseconds budget,
                                                 CompletionStatus completed);

    // Retry rules. Each says whether one more attempt is allowed, and
    // counts it.
    // LOCATION_FORWARD and the way back from a failed forward target.
    // Each hop of a forward may resend once more: its own pooled
    // connection may have been closed while idle too.
    bool mayFollowForward() {
        resends_ = 0;
        return ++forwards_ <= kMaxForwards;
    }
    static constexpr int maxForwards() { return kMaxForwards; }
    // NEEDS_ADDRESSING_MODE.
    bool mayChangeAddressing() { return ++addressingChanges_ <= kMaxAddressingChanges; }
    // The request did not reach a live server (the connection was closed
    // before any octet of a reply came): it is sent once more, on a new
    // connection.
    bool mayResend() { return ++resends_ <= kMaxResends; }

private:
    // A reference that forwards more often than this is taken to loop.
    static constexpr int kMaxForwards = 8;
    static constexpr int kMaxAddressingChanges = 2;
    static constexpr int kMaxResends = 1;

    Clock::time_point started_;
    Clock::time_point deadline_;
    std::chrono::milliseconds budget_;
    int forwards_ = 0;
    int addressingChanges_ = 0;
    int resends_ = 0;
};
