// An object reference: where an object lives and how to reach it. Made from
// an IOR or a corbaloc URL (a corbaname URL is resolved to the IOR bound
// there when it is converted); requests are created on it, from any number
// of threads at once. Where its calls go (forwards included) is kept in its
// ObjectTarget.
#pragma once

#include "orb/api/orb_url.hpp"
#include "orb/giop/orb_ior.hpp"
#include "orb/invocation/orb_call.hpp"
#include "orb/invocation/orb_object_target.hpp"
#include "orb/invocation/orb_runtime.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::orb {

class OrbCore;
class OrbRequest;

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
    // References of core (which may be none: such a reference can be
    // shown but not called).
    static std::shared_ptr<OrbObjectRef> fromIor(std::shared_ptr<OrbCore> core, Ior ior);
    static std::shared_ptr<OrbObjectRef> fromCorbaloc(std::shared_ptr<OrbCore> core,
                                                      CorbalocUrl url);
    // The same for a core that hands its runtime over itself.
    static std::shared_ptr<OrbObjectRef> fromIor(std::shared_ptr<OrbCore> core,
                                                 std::shared_ptr<OrbRuntime> runtime, Ior ior);
    static std::shared_ptr<OrbObjectRef> fromCorbaloc(std::shared_ptr<OrbCore> core,
                                                      std::shared_ptr<OrbRuntime> runtime,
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
    // A call on this reference: its ORB's deadline (0: none) on its ORB's
    // clock. Requests made while it lives end by that deadline.
    OrbCall startCall() const;

    // The target requests go to now.
    InvocationTarget currentTarget() const { return *target_->current().target; }
    // The GIOP minor version of a request to address: the address's, at
    // most maxGiopMinor (the ORB's highest); 0 in the bootstrap dialect.
    uint8_t giopMinorFor(const TargetAddress& address, uint8_t maxGiopMinor) const {
        return target_->giopMinorFor(address, maxGiopMinor);
    }

private:
    OrbObjectRef(std::shared_ptr<OrbCore> core, std::shared_ptr<OrbRuntime> runtime,
                 std::shared_ptr<ObjectTarget> target, CorbalocUrl corbaloc);

    std::optional<TargetAddress> shownAddress() const;

    std::shared_ptr<OrbCore> core_;
    std::shared_ptr<OrbRuntime> runtime_;  // what requests share; none without a core
    std::shared_ptr<ObjectTarget> target_;
    CorbalocUrl corbaloc_;  // of a reference made from a corbaloc URL
};

}  // namespace quorvel::orb
