// Client proxy of the bootstrap object that some name servers publish under
// the object key "INIT": initial references by name, and their names.
#pragma once

#include "naming/proxies/nm_proxy.hpp"

#include <memory>
#include <string>

namespace quorvel::naming {

class c_StringSeq;

class c_SunInitialReferences final : public c_NmProxy {
public:
    c_SunInitialReferences();

    // "get": the object registered under id, as read, not narrowed.
    std::shared_ptr<orb::cOrbObject> getFunc(const std::string& id);
    // "list": a new sequence of the names, in the order of the reply.
    std::shared_ptr<c_StringSeq> list();
};

}  // namespace quorvel::naming
