#include "naming/types/nm_memberless_exceptions.hpp"

#include "naming/types/nm_repository_ids.hpp"

namespace quorvel::naming {

namespace {
constexpr NmExceptionInfo kInvalidName{NmRepositoryId::kInvalidName, "c_NmInvalidNameEx",
                                       "InvalidName.read", "InvalidName.write"};
constexpr NmExceptionInfo kAlreadyBound{NmRepositoryId::kAlreadyBound, "c_NmAlreadyBoundEx",
                                        "AlreadyBound.read", "AlreadyBound.write"};
constexpr NmExceptionInfo kNotEmpty{NmRepositoryId::kNotEmpty, "c_NmNotEmptyEx", "NotEmpty.read",
                                    "NotEmpty.write"};
constexpr NmExceptionInfo kInvalidAddress{NmRepositoryId::kInvalidAddress, "c_NmInvalidAddressEx",
                                          "InvalidAddress.read", "InvalidAddress.write"};
}  // namespace

c_NmInvalidNameEx::c_NmInvalidNameEx() : c_NmUserException(kInvalidName) {}
c_NmAlreadyBoundEx::c_NmAlreadyBoundEx() : c_NmUserException(kAlreadyBound) {}
c_NmNotEmptyEx::c_NmNotEmptyEx() : c_NmUserException(kNotEmpty) {}
c_NmInvalidAddressEx::c_NmInvalidAddressEx() : c_NmUserException(kInvalidAddress) {}

}  // namespace quorvel::naming
