#include "naming/proxies/nm_declared_exceptions.hpp"

#include "naming/proxies/nm_cannot_proceed_ex.hpp"
#include "naming/types/nm_memberless_exceptions.hpp"
#include "naming/types/nm_not_found_ex.hpp"
#include "naming/types/nm_repository_ids.hpp"

namespace quorvel::naming {

namespace {
template <class Exception>
std::shared_ptr<orb::cOrbException> make() {
    return std::make_shared<Exception>();
}
}  // namespace

namespace NmDeclared {
const NmDeclaredException kNotFound{NmRepositoryId::kNotFound, &make<c_NmNotFoundEx>};
const NmDeclaredException kCannotProceed{NmRepositoryId::kCannotProceed,
                                         &make<c_NmCannotProceedEx>};
const NmDeclaredException kInvalidName{NmRepositoryId::kInvalidName, &make<c_NmInvalidNameEx>};
const NmDeclaredException kAlreadyBound{NmRepositoryId::kAlreadyBound, &make<c_NmAlreadyBoundEx>};
const NmDeclaredException kNotEmpty{NmRepositoryId::kNotEmpty, &make<c_NmNotEmptyEx>};
const NmDeclaredException kInvalidAddress{NmRepositoryId::kInvalidAddress,
                                          &make<c_NmInvalidAddressEx>};
}  // namespace NmDeclared

}  // namespace quorvel::naming
