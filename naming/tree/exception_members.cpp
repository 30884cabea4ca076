#include "naming/tree/exception_members.hpp"

#include "naming/proxies/nm_cannot_proceed_ex.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/proxies/nm_exception_members.hpp"
#include "naming/types/nm_not_found_ex.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_error.hpp"

namespace quorvel::naming::tree {

namespace {

// "IDL:omg.org/CosNaming/NamingContext/NotFound:1.0" -> "NotFound".
std::string shortName(const std::string& repositoryId) {
    const size_t colon = repositoryId.rfind(':');
    const std::string path = repositoryId.substr(0, colon);
    const size_t slash = path.find_last_of("/:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

ExceptionMembers exceptionMembers(const orb::OrbUserException& error) {
    ExceptionMembers members;
    const std::shared_ptr<orb::cOrbException>& exception = error.exception();
    if (!exception) return members;
    members.json["name"] = shortName(exception->TypeId());
    if (const auto* notFound = dynamic_cast<const c_NmNotFoundEx*>(exception.get())) {
        members.json["why"] = notFoundReasonText(notFound->why);
        members.json["why_code"] = static_cast<uint32_t>(notFound->why);
        members.json["rest_of_name"] = restOfNameText(notFound->rest_of_name);
    } else if (const auto* cannot = dynamic_cast<const c_NmCannotProceedEx*>(exception.get())) {
        const std::shared_ptr<orb::OrbObjectRef> cxt =
            cannot->cxt ? cannot->cxt->getObjRef() : nullptr;
        members.json["rest_of_name"] = restOfNameText(cannot->rest_of_name);
        members.json["cxt"] = cxt ? nlohmann::json(cxt->toString()) : nlohmann::json();
    }
    const std::string text = exceptionMembersText(*exception);
    if (!text.empty()) members.text = " (" + text + ")";
    return members;
}

}  // namespace quorvel::naming::tree
