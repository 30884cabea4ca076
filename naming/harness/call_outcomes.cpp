#include "naming/harness/call_outcomes.hpp"

#include "naming/harness/run_names.hpp"
#include "naming/types/nm_not_found_ex.hpp"
#include "naming/types/nm_repository_ids.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/api/orb_url.hpp"
#include "orb/base/orb_error_line.hpp"
#include "orb/base/orb_globals.hpp"
#include "orb/base/orb_interfaces.hpp"

namespace quorvel::naming::harness {

bool isException(const std::shared_ptr<orb::cOrbException>& raised, const char* repositoryId) {
    return raised && raised->TypeId() == repositoryId;
}

std::string notFoundReason(int32_t why) {
    switch (why) {
    case 0: return "missing_node";
    case 1: return "not_context";
    case 2: return "not_object";
    default: return std::to_string(why);
    }
}

std::string replyText(const std::shared_ptr<orb::cOrbException>& raised) {
    if (!raised) return kNormalReply;
    // "IDL:omg.org/CosNaming/NamingContext/NotFound:1.0" -> "NotFound"
    std::string id = raised->TypeId();
    const size_t colon = id.rfind(':');
    const size_t slash = id.rfind('/', colon);
    std::string text = slash != std::string::npos && colon != std::string::npos
                           ? id.substr(slash + 1, colon - slash - 1)
                           : id;
    if (const auto* notFound = dynamic_cast<const c_NmNotFoundEx*>(raised.get())) {
        text += " why=" + notFoundReason(notFound->why) +
                " rest_of_name=" + shown(notFound->rest_of_name.get());
    }
    return text;
}

std::string replyText(const std::optional<orb::OrbSystemException>& raised) {
    if (!raised) return kNormalReply;
    const std::string id = raised->repositoryId();
    const size_t slash = id.rfind('/');
    const size_t colon = id.rfind(':');
    const std::string name =
        slash != std::string::npos && colon != std::string::npos && colon > slash
            ? id.substr(slash + 1, colon - slash - 1)
            : id;
    return name + " (minor " + orb::orbHexText(raised->minor()) + ")";
}

std::string currentErrorText() {
    try {
        orb::OrbGlobals::instance().reraise("", "");
    } catch (const orb::OrbUserException& e) {
        return replyText(e.exception());
    } catch (const orb::OrbError& e) {
        return orb::orbErrorLine(e.number(), e.source(), e.description());
    }
}

std::string callOutcome(const std::function<void()>& call) {
    try {
        call();
        return kNormalReply;
    } catch (const orb::OrbUserException& e) {
        return replyText(e.exception());
    } catch (const orb::OrbSystemException& e) {
        return replyText(std::optional<orb::OrbSystemException>(e));
    } catch (...) {
        return currentErrorText();
    }
}

ReferenceIdentity identityOf(const std::shared_ptr<orb::cOrbObject>& object) {
    const std::shared_ptr<orb::OrbObjectRef> ref = object ? object->getObjRef() : nullptr;
    if (!ref) return {};
    const orb::Ior ior = ref->toIor();
    ReferenceIdentity identity{false, ior.typeId, {}};
    if (const auto profile = ior.iiopProfile())
        identity.key = orb::escapeUrlOctets(profile->objectKey);
    return identity;
}

std::string shown(const ReferenceIdentity& identity) {
    if (identity.nil) return "nil";
    return (identity.typeId.empty() ? "<no type id>" : identity.typeId) + " key " + identity.key;
}

}  // namespace quorvel::naming::harness
