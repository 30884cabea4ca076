// An object as the commands and the tree show it: its type id and IOR.
#pragma once

#include <memory>
#include <string>

namespace quorvel::orb {
class cOrbObject;
}  // namespace quorvel::orb

namespace quorvel::naming::tree {

// The type id and IOR of an object; "nil" (null in JSON) for no object.
struct ObjectText {
    std::string typeId;
    std::string ior;
    bool nil = true;
};
ObjectText describeObject(const std::shared_ptr<orb::cOrbObject>& object);

}  // namespace quorvel::naming::tree
