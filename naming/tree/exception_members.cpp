#include "naming/tree/exception_members.hpp"

#include "naming/proxies/nm_cannot_proceed_ex.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "naming/types/nm_not_found_ex.hpp"
#include "naming/types/nm_string_name.hpp"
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

// The reasons of NotFound, in the words of the naming tools.
std::string whyText(int32_t why) {
    switch (why) {
    case 0: return "missing node";
    case 1: return "not context";
    case 2: return "not object";
    default: return "reason " + std::to_string(static_cast<uint32_t>(why));
    }
}

std::string restOfName(const std::shared_ptr<c_NmNameComponentSeq>& name) {
    return name ? formatStringName(componentsOf(name.get())) : std::string();
}

}  // namespace

ExceptionMembers exceptionMembers(const orb::OrbUserException& error) {
    ExceptionMembers members;
    const std::shared_ptr<orb::cOrbException>& exception = error.exception();
    if (!exception) return members;
    members.json["name"] = shortName(exception->TypeId());
    if (const auto* notFound = dynamic_cast<const c_NmNotFoundEx*>(exception.get())) {
        const std::string rest = restOfName(notFound->rest_of_name);
        members.json["why"] = whyText(notFound->why);
        members.json["why_code"] = static_cast<uint32_t>(notFound->why);
        members.json["rest_of_name"] = rest;
        members.text = " (" + whyText(notFound->why) + ", rest of name \"" + rest + "\")";
    } else if (const auto* cannot = dynamic_cast<const c_NmCannotProceedEx*>(exception.get())) {
        const std::string rest = restOfName(cannot->rest_of_name);
        const std::shared_ptr<orb::OrbObjectRef> cxt =
            cannot->cxt ? cannot->cxt->getObjRef() : nullptr;
        members.json["rest_of_name"] = rest;
        members.json["cxt"] = cxt ? nlohmann::json(cxt->toString()) : nlohmann::json();
        members.text = " (rest of name \"" + rest + "\")";
    }
    return members;
}

}  // namespace quorvel::naming::tree
