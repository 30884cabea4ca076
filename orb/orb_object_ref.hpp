// An object reference: where an object lives and how to reach it. Made from
// an IOR or a corbaloc URL (a corbaname URL is resolved to the IOR bound
// there when it is converted); requests are created on it.
#pragma once

#include "orb_ior.hpp"
#include "orb_url.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class OrbCore;
class OrbRequest;

// One address of a target, with the GIOP version that it speaks.
struct TargetAddress {
    IiopEndpoint endpoint;
    uint8_t major = 1;
    uint8_t minor = 0;
};

// Everything a request needs to reach the object right now.
struct InvocationTarget {
    std::vector<TargetAddress> addresses;  // tried in order
    std::vector<uint8_t> objectKey;
    std::optional<Ior> ior;  // for GIOP 1.2 profile and reference addressing
    // The char code set negotiated with the reference's offer; none when
    // it offers none this ORB speaks.
    std::optional<CharCodeSet> charCodeSet;
};

// Options of OrbObjectRef::setOption.
namespace OrbRefOption {
// Back to the defaults.
inline constexpr int32_t kDefaults = 0;
// Bootstrap dialect, for the "INIT" objects of older Java name servers:
// requests go out as GIOP 1.0 with no service contexts.
inline constexpr int32_t kBootstrap = 1;
}  // namespace OrbRefOption

class OrbObjectRef : public std::enable_shared_from_this<OrbObjectRef> {
public:
    static std::shared_ptr<OrbObjectRef> fromIor(std::shared_ptr<OrbCore> core, Ior ior);
    static std::shared_ptr<OrbObjectRef> fromCorbaloc(std::shared_ptr<OrbCore> core,
                                                      CorbalocUrl url);

    // flags must be 0.
    std::shared_ptr<OrbRequest> createRequest(const std::string& operation, int32_t flags);

    // With check false returns at once. With check true returns when the
    // reference's type id is repositoryId or registered as deriving from
    // it, else asks the object with "_is_a"; a false answer raises
    // BAD_PARAM naming the wanted type.
    void checkType(const std::string& repositoryId, bool check, int32_t flags);

    // Makes checkType accept a reference of type derived where base is
    // wanted, without asking the object. Process-wide; derivations chain.
    static void registerDerivation(const std::string& derived, const std::string& base);

    // "corbaloc:" + corbalocAddress() + "/" + corbalocKey() names the object.
    std::string corbalocAddress() const;
    std::string corbalocKey() const;

    // See OrbRefOption; other numbers raise BAD_PARAM.
    void setOption(int32_t number);

    // The type id of the reference; empty for a corbaloc URL.
    std::string typeId() const;
    // The reference as an IOR, as writeObject sends it.
    Ior toIor() const;
    std::string toString() const;
    const std::shared_ptr<OrbCore>& core() const { return core_; }

    // For requests: the target now.
    InvocationTarget currentTarget() const;
    // LOCATION_FORWARD: later requests go to ior until it fails; with
    // permanent the reference itself becomes ior.
    void forwardTo(Ior ior, bool permanent);
    // The forwarded target failed: go back to the original one.
    void dropForward();
    bool hasForward() const { return forward_.has_value(); }
    bool bootstrapDialect() const { return bootstrap_; }
    // The GIOP minor version of a request to address: the address's, at
    // most maxGiopMinor (the ORB's highest); 0 in the bootstrap dialect.
    uint8_t giopMinorFor(const TargetAddress& address, uint8_t maxGiopMinor) const;
    // The address that last answered, shown by corbalocAddress().
    void noteAnsweringAddress(const TargetAddress& address);

private:
    enum class Kind { Ior, Corbaloc };
    OrbObjectRef(std::shared_ptr<OrbCore> core, Kind kind);

    InvocationTarget targetOf(const Ior& ior) const;
    InvocationTarget targetOf(const CorbalocUrl& url) const;
    // The IOR that requests go to now; none for a plain URL.
    const Ior* currentIor() const;
    std::optional<TargetAddress> shownAddress() const;

    std::shared_ptr<OrbCore> core_;
    Kind kind_;
    Ior ior_;
    CorbalocUrl corbaloc_;
    std::optional<Ior> forward_;
    std::optional<TargetAddress> answered_;
    bool bootstrap_ = false;
};
