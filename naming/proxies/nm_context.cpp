#include "nm_context.hpp"

c_NmContext::c_NmContext() : c_NmProxy("IDL:omg.org/CosNaming/NamingContext:1.0") {}
