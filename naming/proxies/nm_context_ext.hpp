// Client proxy of CosNaming NamingContextExt: the ten NamingContext
// operations and the four of stringified names and URLs. Not a subtype of
// c_NmContext; narrow with m_NmContext where a c_NmContext is wanted.
#pragma once

#include "naming/proxies/nm_context_members.hpp"
#include "naming/proxies/nm_proxy.hpp"

#include <memory>
#include <string>

namespace quorvel::naming {

class c_NmContextExt final : public c_NmProxy, public c_NmContextMembers<c_NmContextExt> {
public:
    c_NmContextExt();

    std::string toString(const Name& n);
    // A new sequence on every call, read unbounded.
    Name toName(const std::string& sn);
    std::string toUrl(const std::string& addr, const std::string& sn);
    // The object as read, not narrowed.
    std::shared_ptr<orb::cOrbObject> resolveStr(const std::string& sn);
};

}  // namespace quorvel::naming
