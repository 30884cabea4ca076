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

#include "orb/base/orb_system_exception.hpp"

#include <chrono>
#include <string>

namespace quorvel::orb {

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

private:
    Clock::time_point started_;
    Clock::time_point deadline_;
    std::chrono::milliseconds budget_;
};

}  // namespace quorvel::orb
