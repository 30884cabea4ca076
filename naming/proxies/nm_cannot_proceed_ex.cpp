#include "naming/proxies/nm_cannot_proceed_ex.hpp"

#include "naming/proxies/m_nm_context.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "naming/types/nm_repository_ids.hpp"
#include "naming/types/nm_rest_of_name.hpp"
#include "orb/cdr/orb_stream.hpp"

namespace quorvel::naming {

namespace {
constexpr NmExceptionInfo kInfo{NmRepositoryId::kCannotProceed, "c_NmCannotProceedEx",
                                "CannotProceed.read", "CannotProceed.write"};
}

c_NmCannotProceedEx::c_NmCannotProceedEx() : c_NmUserException(kInfo) {}

void c_NmCannotProceedEx::readMembers(orb::OrbStream& in) {
    cxt = m_NmContext::narrow(in.readObject());
    rest_of_name = nmReadRestOfName(in);
}

void c_NmCannotProceedEx::writeMembers(orb::OrbStream& out) {
    out.writeObject(cxt);
    nmWriteRestOfName(out, rest_of_name);
}

}  // namespace quorvel::naming
