// The ten NamingContext operations, on any object reference. c_NmContext
// and c_NmContextExt both send them through these functions, so the two
// classes behave alike in every point.
#pragma once

#include <cstdint>
#include <memory>

namespace quorvel::orb {
class OrbObjectRef;
class cOrbObject;
}  // namespace quorvel::orb

namespace quorvel::naming {

class c_NmBindingIterator;
class c_NmBindingSeq;
class c_NmContext;
class c_NmNameComponentSeq;

namespace NmContextOperations {
using Target = std::shared_ptr<orb::OrbObjectRef>;
using Name = std::shared_ptr<c_NmNameComponentSeq>;

void bind(const Target& target, const Name& n, const std::shared_ptr<orb::cOrbObject>& obj);
void rebind(const Target& target, const Name& n, const std::shared_ptr<orb::cOrbObject>& obj);
void bindContext(const Target& target, const Name& n, const std::shared_ptr<c_NmContext>& nc);
void rebindContext(const Target& target, const Name& n, const std::shared_ptr<c_NmContext>& nc);
std::shared_ptr<orb::cOrbObject> resolve(const Target& target, const Name& n);
void unbind(const Target& target, const Name& n);
std::shared_ptr<c_NmContext> newContext(const Target& target);
std::shared_ptr<c_NmContext> bindNewContext(const Target& target, const Name& n);
void destroy(const Target& target);
void list(const Target& target, int32_t how_many, std::shared_ptr<c_NmBindingSeq>& bl,
          std::shared_ptr<c_NmBindingIterator>& bi);
}  // namespace NmContextOperations

}  // namespace quorvel::naming
