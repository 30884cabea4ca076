#include "naming/proxies/nm_exception_members.hpp"

#include "naming/proxies/nm_cannot_proceed_ex.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "naming/types/nm_not_found_ex.hpp"
#include "naming/types/nm_string_name.hpp"

namespace quorvel::naming {

std::string notFoundReasonText(int32_t why) {
    switch (why) {
    case 0: return "missing node";
    case 1: return "not context";
    case 2: return "not object";
    default: return "reason " + std::to_string(static_cast<uint32_t>(why));
    }
}

std::string restOfNameText(const std::shared_ptr<c_NmNameComponentSeq>& name) {
    return name ? formatStringName(componentsOf(name.get())) : std::string();
}

std::string exceptionMembersText(const orb::cOrbException& exception) {
    if (const auto* notFound = dynamic_cast<const c_NmNotFoundEx*>(&exception)) {
        return notFoundReasonText(notFound->why) + ", rest of name \"" +
               restOfNameText(notFound->rest_of_name) + "\"";
    }
    if (const auto* cannot = dynamic_cast<const c_NmCannotProceedEx*>(&exception)) {
        return "rest of name \"" + restOfNameText(cannot->rest_of_name) + "\"";
    }
    return {};
}

}  // namespace quorvel::naming
