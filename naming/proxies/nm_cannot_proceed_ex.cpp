#include "nm_cannot_proceed_ex.hpp"

#include "m_nm_context.hpp"
#include "nm_context.hpp"
#include "nm_name_component_seq.hpp"
#include "nm_repository_ids.hpp"
#include "nm_rest_of_name.hpp"
#include "cdr/orb_stream.hpp"

namespace {
constexpr NmExceptionInfo kInfo{NmRepositoryId::kCannotProceed, "c_NmCannotProceedEx",
                                "CannotProceed.read", "CannotProceed.write"};
}

c_NmCannotProceedEx::c_NmCannotProceedEx() : c_NmUserException(kInfo) {}

void c_NmCannotProceedEx::readMembers(OrbStream& in) {
    cxt = m_NmContext::narrow(in.readObject());
    rest_of_name = nmReadRestOfName(in);
}

void c_NmCannotProceedEx::writeMembers(OrbStream& out) {
    out.writeObject(cxt);
    nmWriteRestOfName(out, rest_of_name);
}
