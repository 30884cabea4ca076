#include "naming/proxies/nm_context.hpp"

#include "naming/types/nm_repository_ids.hpp"

namespace quorvel::naming {

c_NmContext::c_NmContext() : c_NmProxy(NmRepositoryId::kNamingContext) {}

}  // namespace quorvel::naming
