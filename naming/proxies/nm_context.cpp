#include "nm_context.hpp"

#include "nm_repository_ids.hpp"

c_NmContext::c_NmContext() : c_NmProxy(NmRepositoryId::kNamingContext) {}
