// NotFound of the naming context: why the name was not found and the part
// of it that the server did not resolve.
#pragma once

#include "naming/types/nm_user_exception.hpp"

#include <cstdint>
#include <memory>

namespace quorvel::naming {

class c_NmNameComponentSeq;

class c_NmNotFoundEx final : public c_NmUserException {
public:
    c_NmNotFoundEx();

    // 0 missing node, 1 not a context, 2 not an object; stored as received.
    int32_t why = 0;
    // Absent until read; every read makes a new sequence.
    std::shared_ptr<c_NmNameComponentSeq> rest_of_name;

private:
    void readMembers(orb::OrbStream& in) override;
    void writeMembers(orb::OrbStream& out) override;
};

}  // namespace quorvel::naming
