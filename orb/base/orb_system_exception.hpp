// The standard CORBA system exceptions, each with a fixed code; the error
// number is kSystemExceptionBase | code.
#pragma once

#include "orb/base/orb_error.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel::orb {

// Codes in the order in which the CORBA standard lists the exceptions.
enum class SystemExceptionKind : int32_t {
    UNKNOWN = 1,
    BAD_PARAM,
    NO_MEMORY,
    IMP_LIMIT,
    COMM_FAILURE,
    INV_OBJREF,
    NO_PERMISSION,
    INTERNAL,
    MARSHAL,
    INITIALIZE,
    NO_IMPLEMENT,
    BAD_TYPECODE,
    BAD_OPERATION,
    NO_RESOURCES,
    NO_RESPONSE,
    PERSIST_STORE,
    BAD_INV_ORDER,
    TRANSIENT,
    FREE_MEM,
    INV_IDENT,
    INV_FLAG,
    INTF_REPOS,
    BAD_CONTEXT,
    OBJ_ADAPTER,
    DATA_CONVERSION,
    OBJECT_NOT_EXIST,
    TRANSACTION_REQUIRED,
    TRANSACTION_ROLLEDBACK,
    INVALID_TRANSACTION,
    INV_POLICY,
    CODESET_INCOMPATIBLE,
    REBIND,
    TIMEOUT,
    TRANSACTION_UNAVAILABLE,
    TRANSACTION_MODE,
    BAD_QOS,
    INVALID_ACTIVITY,
    ACTIVITY_COMPLETED,
    ACTIVITY_REQUIRED,
};

enum class CompletionStatus : uint32_t { Yes = 0, No = 1, Maybe = 2 };

// Vendor minor code set of OMG-defined minor codes.
inline constexpr uint32_t kOmgVmcid = 0x4f4d0000u;
// Minor codes of this library's own errors.
inline constexpr uint32_t kTalvexVmcid = 0x54560000u;

namespace OrbMinor {
inline constexpr uint32_t kUnlistedUserException = kOmgVmcid | 1;  // UNKNOWN 1
inline constexpr uint32_t kBoundExceeded = kTalvexVmcid | 1;
inline constexpr uint32_t kBadLength = kTalvexVmcid | 2;
inline constexpr uint32_t kTruncated = kTalvexVmcid | 3;        // MARSHAL: data ends early
inline constexpr uint32_t kBadLengthOnWire = kTalvexVmcid | 4;  // MARSHAL: length past data
inline constexpr uint32_t kNotGiop = kTalvexVmcid | 5;
inline constexpr uint32_t kMessageTooLarge = kTalvexVmcid | 6;
inline constexpr uint32_t kNoTerminator = kTalvexVmcid | 7;
inline constexpr uint32_t kCharNotInCodeSet = kTalvexVmcid | 8;
inline constexpr uint32_t kBadUrl = kTalvexVmcid | 9;
inline constexpr uint32_t kConnectFailed = kTalvexVmcid | 10;
inline constexpr uint32_t kConnectionLost = kTalvexVmcid | 11;
inline constexpr uint32_t kTooManyForwards = kTalvexVmcid | 12;
inline constexpr uint32_t kWrongType = kTalvexVmcid | 13;
inline constexpr uint32_t kNoProfile = kTalvexVmcid | 14;
inline constexpr uint32_t kBadOption = kTalvexVmcid | 15;
inline constexpr uint32_t kNoOrb = kTalvexVmcid | 16;
// TRANSIENT: a TLS handshake refused, or a peer's certificate not verified.
inline constexpr uint32_t kTlsRefused = kTalvexVmcid | 17;
// BAD_PARAM: a TLS file (trust anchors, certificate, key, pass phrase)
// missing, unreadable or without a PEM object.
inline constexpr uint32_t kTlsFile = kTalvexVmcid | 18;
}  // namespace OrbMinor

class OrbSystemException : public OrbError {
public:
    // detail, when not empty, is appended to the description behind ", ".
    OrbSystemException(SystemExceptionKind kind, uint32_t minor, CompletionStatus completed,
                       const std::string& detail = {}, const std::string& source = {});

    // An exception as a SYSTEM_EXCEPTION reply carries it. An id that names
    // no standard exception keeps its id and counts as UNKNOWN.
    static OrbSystemException fromReply(const std::string& repositoryId, uint32_t minor,
                                        uint32_t completed);

    SystemExceptionKind kind() const { return kind_; }
    uint32_t minor() const { return minor_; }
    CompletionStatus completed() const { return completed_; }
    const std::string& repositoryId() const { return repositoryId_; }

    std::exception_ptr copy() const override;

private:
    OrbSystemException(SystemExceptionKind kind, std::string repositoryId, uint32_t minor,
                       CompletionStatus completed, const std::string& detail,
                       const std::string& source);

    SystemExceptionKind kind_;
    std::string repositoryId_;
    uint32_t minor_;
    CompletionStatus completed_;
};

// "IDL:omg.org/CORBA/TRANSIENT:1.0" and its reverse.
std::string systemExceptionRepositoryId(SystemExceptionKind kind);
std::optional<SystemExceptionKind> systemExceptionKindFromRepositoryId(const std::string& id);
int32_t systemExceptionNumber(SystemExceptionKind kind);

// Throws OrbSystemException; the usual way library code raises.
[[noreturn]] void throwSystemException(SystemExceptionKind kind, uint32_t minor,
                                       CompletionStatus completed, const std::string& detail);

}  // namespace quorvel::orb
