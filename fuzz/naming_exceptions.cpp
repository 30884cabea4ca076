#include "fuzz/naming_exceptions.hpp"

#include "naming/proxies/nm_cannot_proceed_ex.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/types/nm_memberless_exceptions.hpp"
#include "naming/types/nm_not_found_ex.hpp"
#include "naming/types/nm_repository_ids.hpp"
#include "orb/giop/orb_ior.hpp"
#include "orb/base/orb_system_exception.hpp"

namespace fuzz {

namespace {

bool narrowsOffline(const OrbStream& members) {
    OrbStream peek = members;
    try {
        const Ior context = readIor(peek);
        return context.isNil() || context.typeId == c_NmContext().getId();
    } catch (const OrbSystemException&) {
        return true;  // reading fails before anything is narrowed
    }
}

}  // namespace

std::shared_ptr<cOrbException> namingException(const std::string& id, const OrbStream& members) {
    if (id == NmRepositoryId::kNotFound) return std::make_shared<c_NmNotFoundEx>();
    if (id == NmRepositoryId::kInvalidName) return std::make_shared<c_NmInvalidNameEx>();
    if (id == NmRepositoryId::kAlreadyBound) return std::make_shared<c_NmAlreadyBoundEx>();
    if (id == NmRepositoryId::kNotEmpty) return std::make_shared<c_NmNotEmptyEx>();
    if (id == NmRepositoryId::kInvalidAddress) return std::make_shared<c_NmInvalidAddressEx>();
    if (id == NmRepositoryId::kCannotProceed && narrowsOffline(members)) {
        return std::make_shared<c_NmCannotProceedEx>();
    }
    return nullptr;
}

}  // namespace fuzz
