// When a call must be over: a time point on the clock of its ORB and the
// budget it was made from, which the texts of its TIMEOUT name. A value,
// copied freely and read from any thread; it keeps its clock alive.
//
// Every error of a passed deadline, and its text, is made here.
#pragma once

#include "orb/base/orb_clock.hpp"
#include "orb/base/orb_system_exception.hpp"

#include <chrono>
#include <memory>
#include <string>

namespace quorvel::orb {

class Deadline {
public:
    // None: waits last as long as it takes.
    Deadline() = default;

    // budget from now on clock; budget 0: none.
    static Deadline after(std::chrono::milliseconds budget, std::shared_ptr<const OrbClock> clock);
    // The earlier of two on one clock (a when they fall together); the
    // bounded one when the other is none; a when their clocks differ, as
    // their time points cannot be compared.
    static const Deadline& earlierOf(const Deadline& a, const Deadline& b);

    bool bounded() const { return at_ != OrbClock::time_point::max(); }
    // When it falls; time_point::max() when none.
    OrbClock::time_point at() const { return at_; }
    // What it was made from, for texts; 0 when none.
    std::chrono::milliseconds budget() const { return budget_; }
    bool expired() const { return bounded() && clock_->now() >= at_; }
    // The time left on its clock, zero once passed; duration::max() when
    // none.
    OrbClock::duration remaining() const;

    // TRANSIENT, minor kConnectFailed, completed NO, of a connection not
    // made in time (another address may answer): "<attempt> within 300 ms",
    // attempt being "could not connect to <endpoint>", say.
    [[noreturn]] void raiseNotConnected(const std::string& attempt) const;
    // TIMEOUT, minor 0: "<stage>: the call's deadline of 300 ms has passed".
    [[noreturn]] void raisePassed(const std::string& stage, CompletionStatus completed) const;
    // TIMEOUT, minor 0, completed MAYBE, of a peer that did not answer (or
    // take the request) in time: "no reply from <endpoint> within 300 ms".
    [[noreturn]] void raiseNoReply(const std::string& endpoint) const;

private:
    // "300 ms": the budget in texts of what did not happen in time.
    std::string budgetText() const;

    Deadline(OrbClock::time_point at, std::chrono::milliseconds budget,
             std::shared_ptr<const OrbClock> clock)
        : at_(at), budget_(budget), clock_(std::move(clock)) {}

    OrbClock::time_point at_ = OrbClock::time_point::max();
    std::chrono::milliseconds budget_{0};
    std::shared_ptr<const OrbClock> clock_;  // none: no deadline
};

}  // namespace quorvel::orb
