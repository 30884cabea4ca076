#include "naming/proxies/nm_context.hpp"

#include "naming/types/nm_repository_ids.hpp"

c_NmContext::c_NmContext() : c_NmProxy(NmRepositoryId::kNamingContext) {}
