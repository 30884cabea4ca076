#include "fuzz/naming_exceptions.hpp"

#include "naming/proxies/nm_cannot_proceed_ex.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/types/nm_memberless_exceptions.hpp"
#include "naming/types/nm_not_found_ex.hpp"
#include "naming/types/nm_repository_ids.hpp"
#include "orb/base/orb_system_exception.hpp"
#include "orb/giop/orb_ior.hpp"

namespace quorvel::fuzz {

namespace {

bool narrowsOffline(const orb::OrbStream& members) {
    orb::OrbStream peek = members;
    try {
        const orb::Ior context = orb::readIor(peek);
        return context.isNil() || context.typeId == naming::c_NmContext().getId();
    } catch (const orb::OrbSystemException&) {
        return true;  // reading fails before anything is narrowed
    }
}

}  // namespace

std::shared_ptr<orb::cOrbException> namingException(const std::string& id,
                                                    const orb::OrbStream& members) {
    if (id == naming::NmRepositoryId::kNotFound) return std::make_shared<naming::c_NmNotFoundEx>();
    if (id == naming::NmRepositoryId::kInvalidName)
        return std::make_shared<naming::c_NmInvalidNameEx>();
    if (id == naming::NmRepositoryId::kAlreadyBound)
        return std::make_shared<naming::c_NmAlreadyBoundEx>();
    if (id == naming::NmRepositoryId::kNotEmpty) return std::make_shared<naming::c_NmNotEmptyEx>();
    if (id == naming::NmRepositoryId::kInvalidAddress)
        return std::make_shared<naming::c_NmInvalidAddressEx>();
    if (id == naming::NmRepositoryId::kCannotProceed && narrowsOffline(members)) {
        return std::make_shared<naming::c_NmCannotProceedEx>();
    }
    return nullptr;
}

}  // namespace quorvel::fuzz
