// The retry rules of one invocation, kept in one place. Each says whether
// one more attempt is allowed, and counts it.
#pragma once

namespace quorvel::orb {

class RetryRules {
public:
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

    int forwards_ = 0;
    int addressingChanges_ = 0;
    int resends_ = 0;
};

}  // namespace quorvel::orb
