// The ten NamingContext members, written once for c_NmContext and
// c_NmContextExt. Each proxy class instantiates it with itself, so the two
// share no base class and neither is a subtype of the other.
#pragma once

#include "naming/proxies/nm_context_operations.hpp"

#include <cstdint>
#include <memory>

namespace quorvel::naming {

template <class Proxy>
class c_NmContextMembers {
public:
    using Name = std::shared_ptr<c_NmNameComponentSeq>;

    void bind(const Name& n, const std::shared_ptr<orb::cOrbObject>& Obj) {
        NmContextOperations::bind(target(), n, Obj);
    }
    void rebind(const Name& n, const std::shared_ptr<orb::cOrbObject>& Obj) {
        NmContextOperations::rebind(target(), n, Obj);
    }
    void bindContext(const Name& n, const std::shared_ptr<c_NmContext>& nc) {
        NmContextOperations::bindContext(target(), n, nc);
    }
    void rebindContext(const Name& n, const std::shared_ptr<c_NmContext>& nc) {
        NmContextOperations::rebindContext(target(), n, nc);
    }
    // The object as read, not narrowed.
    std::shared_ptr<orb::cOrbObject> resolve(const Name& n) {
        return NmContextOperations::resolve(target(), n);
    }
    void unbind(const Name& n) { NmContextOperations::unbind(target(), n); }
    std::shared_ptr<c_NmContext> newContext() { return NmContextOperations::newContext(target()); }
    std::shared_ptr<c_NmContext> bindNewContext(const Name& n) {
        return NmContextOperations::bindNewContext(target(), n);
    }
    void destroy() { NmContextOperations::destroy(target()); }
    // bl and bi are made to refer to new objects.
    void list(int32_t how_many, std::shared_ptr<c_NmBindingSeq>& bl,
              std::shared_ptr<c_NmBindingIterator>& bi) {
        NmContextOperations::list(target(), how_many, bl, bi);
    }

protected:
    c_NmContextMembers() = default;

private:
    std::shared_ptr<orb::OrbObjectRef> target() const {
        return static_cast<const Proxy*>(this)->getObjRef();
    }
};

}  // namespace quorvel::naming
