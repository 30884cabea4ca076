#include "nm_context.hpp"

#include "nm_context_operations.hpp"

namespace ops = NmContextOperations;

c_NmContext::c_NmContext() : c_NmProxy("IDL:omg.org/CosNaming/NamingContext:1.0") {}

void c_NmContext::bind(const Name& n, const std::shared_ptr<cOrbObject>& Obj) {
    ops::bind(getObjRef(), n, Obj);
}

void c_NmContext::rebind(const Name& n, const std::shared_ptr<cOrbObject>& Obj) {
    ops::rebind(getObjRef(), n, Obj);
}

void c_NmContext::bindContext(const Name& n, const std::shared_ptr<c_NmContext>& nc) {
    ops::bindContext(getObjRef(), n, nc);
}

void c_NmContext::rebindContext(const Name& n, const std::shared_ptr<c_NmContext>& nc) {
    ops::rebindContext(getObjRef(), n, nc);
}

std::shared_ptr<cOrbObject> c_NmContext::resolve(const Name& n) {
    return ops::resolve(getObjRef(), n);
}

void c_NmContext::unbind(const Name& n) { ops::unbind(getObjRef(), n); }

std::shared_ptr<c_NmContext> c_NmContext::newContext() { return ops::newContext(getObjRef()); }

std::shared_ptr<c_NmContext> c_NmContext::bindNewContext(const Name& n) {
    return ops::bindNewContext(getObjRef(), n);
}

void c_NmContext::destroy() { ops::destroy(getObjRef()); }

void c_NmContext::list(int32_t how_many, std::shared_ptr<c_NmBindingSeq>& bl,
                       std::shared_ptr<c_NmBindingIterator>& bi) {
    ops::list(getObjRef(), how_many, bl, bi);
}
