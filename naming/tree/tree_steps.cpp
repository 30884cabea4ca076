#include "naming/tree/tree_steps.hpp"

#include "naming/proxies/m_nm_context.hpp"
#include "naming/proxies/nm_context.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_system_exception.hpp"

namespace quorvel::naming::tree {

ListingStep listStep(c_NmContext& context, int32_t batch, size_t limit) {
    ListingStep step;
    step.limit = limit;
    try {
        step.bindings = listBindings(context, batch, limit, step.read);
    } catch (...) {
        step.error = std::current_exception();
    }
    return step;
}

ResolveStep resolveStep(c_NmContext& context, const NmComponentText& component, bool narrow) {
    ResolveStep step;
    try {
        const std::shared_ptr<orb::cOrbObject> object =
            context.resolve(nameOf(NmNameText{component}));
        step.object = describeObject(object);
        if (!narrow) return step;
        step.child = m_NmContext::narrow(object);
        if (!step.child) return step;
        step.reference = step.child->getObjRef()->toIor();
        step.key = ReferenceKey(orb::iorToString(step.reference));
    } catch (...) {
        step.error = std::current_exception();
    }
    return step;
}

bool ranOutOfTime(const std::exception_ptr& error) {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const orb::OrbSystemException& e) {
        return e.kind() == orb::SystemExceptionKind::TIMEOUT;
    } catch (...) {
        return false;
    }
}

}  // namespace quorvel::naming::tree
