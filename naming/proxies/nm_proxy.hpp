// The contract every proxy keeps: it holds one object reference, checked
// against its repository id when stored, and hands it out unchanged.
#pragma once

#include "orb/base/orb_interfaces.hpp"

#include <memory>
#include <string>

namespace quorvel::naming {

class c_NmProxy : public orb::cOrbObject {
public:
    bool isObjRef() const final { return true; }
    // No reference clears the held one and returns true; otherwise the
    // reference passes checkType and is held, and the result is false.
    bool setObjRef(std::shared_ptr<orb::OrbObjectRef> objRef, bool check) final;
    std::shared_ptr<orb::OrbObjectRef> getObjRef() const final { return ref_; }
    std::string getId() const final { return repositoryId_; }

protected:
    explicit c_NmProxy(const char* repositoryId) : repositoryId_(repositoryId) {}

private:
    const char* repositoryId_;
    std::shared_ptr<orb::OrbObjectRef> ref_;
};

}  // namespace quorvel::naming
