#include "naming/types/nm_not_found_ex.hpp"

#include "naming/types/nm_name_component_seq.hpp"
#include "naming/types/nm_repository_ids.hpp"
#include "naming/types/nm_rest_of_name.hpp"
#include "orb/cdr/orb_stream.hpp"

namespace quorvel::naming {

namespace {
constexpr NmExceptionInfo kInfo{NmRepositoryId::kNotFound, "c_NmNotFoundEx", "NotFound.read",
                                "NotFound.write"};
}

c_NmNotFoundEx::c_NmNotFoundEx() : c_NmUserException(kInfo) {}

void c_NmNotFoundEx::readMembers(orb::OrbStream& in) {
    why = in.readULong();
    rest_of_name = nmReadRestOfName(in);
}

void c_NmNotFoundEx::writeMembers(orb::OrbStream& out) {
    out.writeULong(why);
    nmWriteRestOfName(out, rest_of_name);
}

}  // namespace quorvel::naming
