// The naming user exceptions that carry no members.
#pragma once

#include "naming/types/nm_user_exception.hpp"

namespace quorvel::naming {

// InvalidName of the naming context.
class c_NmInvalidNameEx final : public c_NmUserException {
public:
    c_NmInvalidNameEx();
};

// AlreadyBound of the naming context.
class c_NmAlreadyBoundEx final : public c_NmUserException {
public:
    c_NmAlreadyBoundEx();
};

// NotEmpty of the naming context.
class c_NmNotEmptyEx final : public c_NmUserException {
public:
    c_NmNotEmptyEx();
};

// InvalidAddress of the extended naming context.
class c_NmInvalidAddressEx final : public c_NmUserException {
public:
    c_NmInvalidAddressEx();
};

}  // namespace quorvel::naming
