// Repository ids of the CosNaming types and exceptions, compared exactly.
#pragma once

namespace quorvel::naming {

namespace NmRepositoryId {
inline constexpr const char* kNamingContext = "IDL:omg.org/CosNaming/NamingContext:1.0";
inline constexpr const char* kNamingContextExt = "IDL:omg.org/CosNaming/NamingContextExt:1.0";
inline constexpr const char* kNameComponent = "IDL:omg.org/CosNaming/NameComponent:1.0";
inline constexpr const char* kBinding = "IDL:omg.org/CosNaming/Binding:1.0";
inline constexpr const char* kNotFound = "IDL:omg.org/CosNaming/NamingContext/NotFound:1.0";
inline constexpr const char* kCannotProceed =
    "IDL:omg.org/CosNaming/NamingContext/CannotProceed:1.0";
inline constexpr const char* kInvalidName = "IDL:omg.org/CosNaming/NamingContext/InvalidName:1.0";
inline constexpr const char* kAlreadyBound = "IDL:omg.org/CosNaming/NamingContext/AlreadyBound:1.0";
inline constexpr const char* kNotEmpty = "IDL:omg.org/CosNaming/NamingContext/NotEmpty:1.0";
inline constexpr const char* kInvalidAddress =
    "IDL:omg.org/CosNaming/NamingContextExt/InvalidAddress:1.0";
}  // namespace NmRepositoryId

}  // namespace quorvel::naming
