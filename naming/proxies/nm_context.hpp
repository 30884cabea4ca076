// Client proxy of CosNaming NamingContext.
#pragma once

#include "naming/proxies/nm_context_members.hpp"
#include "naming/proxies/nm_proxy.hpp"

namespace quorvel::naming {

class c_NmContext final : public c_NmProxy, public c_NmContextMembers<c_NmContext> {
public:
    c_NmContext();
};

}  // namespace quorvel::naming
