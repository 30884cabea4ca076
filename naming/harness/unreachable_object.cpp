#include "naming/harness/unreachable_object.hpp"

#include "orb/api/orb_core.hpp"
#include "orb/giop/orb_ior.hpp"

namespace quorvel::naming::harness {

namespace {

constexpr const char* kObjectHost = "127.0.0.1";
constexpr uint16_t kObjectPort = 1;

}  // namespace

std::shared_ptr<orb::cOrbObject> unreachableObject(orb::OrbCore& core, const std::string& typeId,
                                                   const std::string& key) {
    orb::IiopProfile profile;
    profile.major = 1;
    profile.minor = 2;
    profile.endpoint = {kObjectHost, kObjectPort};
    profile.objectKey.assign(key.begin(), key.end());
    orb::Ior ior;
    ior.typeId = typeId;
    ior.profiles.push_back(orb::encodeIiopProfile(profile));
    return core.stringToObject(orb::iorToString(ior));
}

}  // namespace quorvel::naming::harness
