// The object that the library hands out for URLs and for references read
// from streams: no proxy, just a holder of its reference.
#pragma once

#include "orb/base/orb_interfaces.hpp"

#include <memory>
#include <string>

namespace quorvel::orb {

class OrbGenericObject : public cOrbObject {
public:
    explicit OrbGenericObject(std::shared_ptr<OrbObjectRef> ref = nullptr);

    bool isObjRef() const override { return true; }
    bool setObjRef(std::shared_ptr<OrbObjectRef> objRef, bool check) override;
    std::shared_ptr<OrbObjectRef> getObjRef() const override { return ref_; }
    // The reference's type id; empty for a corbaloc object.
    std::string getId() const override;

private:
    std::shared_ptr<OrbObjectRef> ref_;
};

}  // namespace quorvel::orb
