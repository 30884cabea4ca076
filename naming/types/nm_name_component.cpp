#include "naming/types/nm_name_component.hpp"

#include "naming/types/nm_repository_ids.hpp"
#include "orb/base/orb_globals.hpp"
#include "orb/cdr/orb_stream.hpp"

namespace quorvel::naming {

std::string c_NmNameComponent::getTypeId() const { return NmRepositoryId::kNameComponent; }

void c_NmNameComponent::readMe(orb::OrbStream& in) {
    try {
        id = in.readString();
        kind = in.readString();
    } catch (...) {
        orb::OrbGlobals::instance().reraise("NameComponent.read", "");
    }
}

void c_NmNameComponent::writeMe(orb::OrbStream& out) const {
    try {
        out.writeString(id);
        out.writeString(kind);
    } catch (...) {
        orb::OrbGlobals::instance().reraise("NameComponent.write", "");
    }
}

}  // namespace quorvel::naming
