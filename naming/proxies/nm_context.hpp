// Client proxy of CosNaming NamingContext.
#pragma once

#include "nm_proxy.hpp"

#include <cstdint>
#include <memory>

class c_NmBindingIterator;
class c_NmBindingSeq;
class c_NmNameComponentSeq;

class c_NmContext final : public c_NmProxy {
public:
    using Name = std::shared_ptr<c_NmNameComponentSeq>;

    c_NmContext();

    void bind(const Name& n, const std::shared_ptr<cOrbObject>& Obj);
    void rebind(const Name& n, const std::shared_ptr<cOrbObject>& Obj);
    void bindContext(const Name& n, const std::shared_ptr<c_NmContext>& nc);
    void rebindContext(const Name& n, const std::shared_ptr<c_NmContext>& nc);
    // The object as read, not narrowed.
    std::shared_ptr<cOrbObject> resolve(const Name& n);
    void unbind(const Name& n);
    std::shared_ptr<c_NmContext> newContext();
    std::shared_ptr<c_NmContext> bindNewContext(const Name& n);
    void destroy();
    // bl and bi are made to refer to new objects.
    void list(int32_t how_many, std::shared_ptr<c_NmBindingSeq>& bl,
              std::shared_ptr<c_NmBindingIterator>& bi);
};
