// Where the calls on one object reference go: the reference's own target,
// the forward a LOCATION_FORWARD set, the address that last answered and
// the dialect. One home for that state, shared by every thread that calls
// through the reference: readers take a snapshot, forwards replace it.
#pragma once

#include "orb/giop/orb_ior.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::orb {

// One address of a target, with the GIOP version that it speaks and
// whether it is reached over TLS.
struct TargetAddress {
    IiopEndpoint endpoint;
    uint8_t major = 1;
    uint8_t minor = 0;
    bool tls = false;
};

// The addresses calls go to, in the order to try (routeProfile's rule).
struct TargetRoute {
    std::vector<TargetAddress> addresses;
    bool tlsRequired = false;  // every address is TLS, whatever fails
    // Which rule chose the transport, for the texts of TLS failures.
    std::string reason;
};

// Everything a request needs to reach the object right now.
struct InvocationTarget {
    TargetRoute route;
    // The route when trust anchors were given, where it differs (TLS
    // offered without being required): TLS instead of plain IIOP.
    std::optional<TargetRoute> anchoredRoute;
    const TargetRoute& routeFor(bool trustAnchorsGiven) const {
        return trustAnchorsGiven && anchoredRoute ? *anchoredRoute : route;
    }
    std::vector<uint8_t> objectKey;
    // The IOR, for GIOP 1.2 profile and reference addressing; shared with
    // the reference, as a profile may be large. None for a corbaloc URL.
    std::shared_ptr<const Ior> ior;
    // The char code set negotiated with the reference's offer; none when
    // it offers none this ORB speaks.
    std::optional<CharCodeSet> charCodeSet;
};

// The target of an IOR: its first IIOP profile's route (routeProfile: the
// plain address and its alternates, or the TLS addresses), its key and
// its code sets. A malformed security component raises MARSHAL.
InvocationTarget invocationTargetOf(std::shared_ptr<const Ior> ior);

class ObjectTarget {
public:
    // A corbaloc reference's own target.
    explicit ObjectTarget(InvocationTarget own);
    // A reference made from an IOR: its profile is decoded when a request
    // first needs it, so that references only passed around cost no
    // decoding, and a malformed profile fails the call, not the reference.
    explicit ObjectTarget(std::shared_ptr<const Ior> ior);

    // The target requests go to now: the forward while there is one.
    struct View {
        std::shared_ptr<const InvocationTarget> target;
        bool forwarded = false;
    };
    View current() const;

    // LOCATION_FORWARD: later requests go to ior until it fails; with
    // permanent the reference itself becomes ior.
    void forwardTo(Ior ior, bool permanent);
    // The forwarded target failed: back to the reference's own, unless
    // another caller has forwarded elsewhere since.
    void dropForward(const std::shared_ptr<const InvocationTarget>& failed);

    // The IOR requests go to now: the forward's, else the reference's own;
    // none for a corbaloc reference that was never forwarded.
    std::shared_ptr<const Ior> currentIor() const;
    // The reference's own IOR (a permanent forward's included); none for a
    // corbaloc reference.
    std::shared_ptr<const Ior> ownIor() const;
    // The type id of the forward when it names one, else the reference's.
    std::string typeId() const;

    // The address that last answered, shown as the reference's address.
    void noteAnsweringAddress(const TargetAddress& address);
    std::optional<TargetAddress> answeringAddress() const;

    // Requests in the bootstrap dialect: GIOP 1.0, no service contexts.
    void setBootstrapDialect(bool on) { bootstrap_.store(on, std::memory_order_relaxed); }
    bool bootstrapDialect() const { return bootstrap_.load(std::memory_order_relaxed); }
    // The GIOP minor version of a request to address: the address's, at
    // most maxGiopMinor (the ORB's highest); 0 in the bootstrap dialect.
    uint8_t giopMinorFor(const TargetAddress& address, uint8_t maxGiopMinor) const;

private:
    // Under the lock: own_, made from ownIor_ on first use.
    const std::shared_ptr<const InvocationTarget>& own() const;

    mutable std::mutex mutex_;
    std::shared_ptr<const Ior> ownIor_;  // none for a corbaloc reference
    mutable std::shared_ptr<const InvocationTarget> own_;
    std::shared_ptr<const InvocationTarget> forward_;  // its IOR is always there
    std::optional<TargetAddress> answered_;
    std::atomic<bool> bootstrap_{false};
};

}  // namespace quorvel::orb
