// CannotProceed of the naming context: the context where the server
// stopped and the part of the name it did not resolve. It lives beside the
// proxies because its context member is a naming context proxy.
#pragma once

#include "naming/types/nm_user_exception.hpp"

#include <memory>

namespace quorvel::naming {

class c_NmContext;
class c_NmNameComponentSeq;

class c_NmCannotProceedEx final : public c_NmUserException {
public:
    c_NmCannotProceedEx();

    // Absent until read; then the narrowed context, or no object for a
    // nil reference.
    std::shared_ptr<c_NmContext> cxt;
    // Absent until read; every read makes a new sequence.
    std::shared_ptr<c_NmNameComponentSeq> rest_of_name;

private:
    void readMembers(orb::OrbStream& in) override;
    void writeMembers(orb::OrbStream& out) override;
};

}  // namespace quorvel::naming
