#include "naming/proxies/nm_context_operations.hpp"

#include "naming/proxies/m_nm_binding_iterator.hpp"
#include "naming/proxies/m_nm_context.hpp"
#include "naming/proxies/nm_binding_iterator.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/proxies/nm_declared_exceptions.hpp"
#include "naming/proxies/nm_invocation.hpp"
#include "naming/types/nm_binding_seq.hpp"
#include "orb/cdr/orb_stream.hpp"

namespace quorvel::naming {

namespace NmContextOperations {
namespace {

using namespace NmDeclared;

const NmOperation kBind{"bind",
                        "bind",
                        {&kNotFound, &kCannotProceed, &kInvalidName, &kAlreadyBound}};
const NmOperation kRebind{"rebind", "rebind", {&kNotFound, &kCannotProceed, &kInvalidName}};
const NmOperation kBindContext{"bind_context",
                               "bindContext",
                               {&kNotFound, &kCannotProceed, &kInvalidName, &kAlreadyBound}};
const NmOperation kRebindContext{"rebind_context",
                                 "rebindContext",
                                 {&kNotFound, &kCannotProceed, &kInvalidName}};
const NmOperation kResolve{"resolve", "resolve", {&kNotFound, &kCannotProceed, &kInvalidName}};
const NmOperation kUnbind{"unbind", "unbind", {&kNotFound, &kCannotProceed, &kInvalidName}};
const NmOperation kNewContext{"new_context", "newContext", {}};
const NmOperation kBindNewContext{"bind_new_context",
                                  "bindNewContext",
                                  {&kNotFound, &kAlreadyBound, &kCannotProceed, &kInvalidName}};
const NmOperation kDestroy{"destroy", "destroy", {&kNotEmpty}};
const NmOperation kList{"list", "list", {}};

// A Name, then an object.
void sendNameAndObject(const NmOperation& operation, const Target& target, const Name& n,
                       const std::shared_ptr<orb::cOrbObject>& obj) {
    nmInvoke(
        target, operation,
        [&](orb::OrbStream& args) {
            nmWriteName(args, n);
            args.writeObject(obj);
        },
        nullptr);
}

NmStreamStep nameWriter(const Name& n) {
    return [&n](orb::OrbStream& args) { nmWriteName(args, n); };
}

}  // namespace

void bind(const Target& target, const Name& n, const std::shared_ptr<orb::cOrbObject>& obj) {
    sendNameAndObject(kBind, target, n, obj);
}

void rebind(const Target& target, const Name& n, const std::shared_ptr<orb::cOrbObject>& obj) {
    sendNameAndObject(kRebind, target, n, obj);
}

void bindContext(const Target& target, const Name& n, const std::shared_ptr<c_NmContext>& nc) {
    sendNameAndObject(kBindContext, target, n, nc);
}

void rebindContext(const Target& target, const Name& n, const std::shared_ptr<c_NmContext>& nc) {
    sendNameAndObject(kRebindContext, target, n, nc);
}

std::shared_ptr<orb::cOrbObject> resolve(const Target& target, const Name& n) {
    std::shared_ptr<orb::cOrbObject> result;
    nmInvoke(target, kResolve, nameWriter(n),
             [&](orb::OrbStream& reply) { result = reply.readObject(); });
    return result;
}

void unbind(const Target& target, const Name& n) {
    nmInvoke(target, kUnbind, nameWriter(n), nullptr);
}

std::shared_ptr<c_NmContext> newContext(const Target& target) {
    std::shared_ptr<c_NmContext> result;
    nmInvoke(target, kNewContext, nullptr,
             [&](orb::OrbStream& reply) { result = m_NmContext::narrow(reply.readObject()); });
    return result;
}

std::shared_ptr<c_NmContext> bindNewContext(const Target& target, const Name& n) {
    std::shared_ptr<c_NmContext> result;
    nmInvoke(target, kBindNewContext, nameWriter(n),
             [&](orb::OrbStream& reply) { result = m_NmContext::narrow(reply.readObject()); });
    return result;
}

void destroy(const Target& target) { nmInvoke(target, kDestroy, nullptr, nullptr); }

void list(const Target& target, int32_t how_many, std::shared_ptr<c_NmBindingSeq>& bl,
          std::shared_ptr<c_NmBindingIterator>& bi) {
    nmInvoke(
        target, kList, [&](orb::OrbStream& args) { args.writeULong(how_many); },
        [&](orb::OrbStream& reply) {
            bl = std::make_shared<c_NmBindingSeq>();
            bl->readMe(reply, 0);
            bi = m_NmBindingIterator::narrow(reply.readObject());
        });
}

}  // namespace NmContextOperations

}  // namespace quorvel::naming
