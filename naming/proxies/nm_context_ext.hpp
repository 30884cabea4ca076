// Client proxy of CosNaming NamingContextExt: the ten NamingContext
// operations and the four of stringified names and URLs. Not a subtype of
// c_NmContext; narrow with m_NmContext where a c_NmContext is wanted.
#pragma once

#include "nm_proxy.hpp"

#include <cstdint>
#include <memory>
#include <string>

class c_NmBindingIterator;
class c_NmBindingSeq;
class c_NmContext;
class c_NmNameComponentSeq;

class c_NmContextExt final : public c_NmProxy {
public:
    using Name = std::shared_ptr<c_NmNameComponentSeq>;

    c_NmContextExt();

    void bind(const Name& n, const std::shared_ptr<cOrbObject>& Obj);
    void rebind(const Name& n, const std::shared_ptr<cOrbObject>& Obj);
    void bindContext(const Name& n, const std::shared_ptr<c_NmContext>& nc);
    void rebindContext(const Name& n, const std::shared_ptr<c_NmContext>& nc);
    std::shared_ptr<cOrbObject> resolve(const Name& n);
    void unbind(const Name& n);
    std::shared_ptr<c_NmContext> newContext();
    std::shared_ptr<c_NmContext> bindNewContext(const Name& n);
    void destroy();
    void list(int32_t how_many, std::shared_ptr<c_NmBindingSeq>& bl,
              std::shared_ptr<c_NmBindingIterator>& bi);

    std::string toString(const Name& n);
    // A new sequence on every call, read unbounded.
    Name toName(const std::string& sn);
    std::string toUrl(const std::string& addr, const std::string& sn);
    // The object as read, not narrowed.
    std::shared_ptr<cOrbObject> resolveStr(const std::string& sn);
};
