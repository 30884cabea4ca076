// The standard system exceptions: names, repository ids, numbers and the
// description text that every system exception carries.
#include "orb/base/orb_system_exception.hpp"

#include "orb/base/orb_wire_text.hpp"

#include <array>
#include <string_view>
#include <utility>

namespace quorvel::orb {

namespace {

// Names in code order: kNames[code - 1].
constexpr std::array<std::string_view, 39> kNames = {
    "UNKNOWN",
    "BAD_PARAM",
    "NO_MEMORY",
    "IMP_LIMIT",
    "COMM_FAILURE",
    "INV_OBJREF",
    "NO_PERMISSION",
    "INTERNAL",
    "MARSHAL",
    "INITIALIZE",
    "NO_IMPLEMENT",
    "BAD_TYPECODE",
    "BAD_OPERATION",
    "NO_RESOURCES",
    "NO_RESPONSE",
    "PERSIST_STORE",
    "BAD_INV_ORDER",
    "TRANSIENT",
    "FREE_MEM",
    "INV_IDENT",
    "INV_FLAG",
    "INTF_REPOS",
    "BAD_CONTEXT",
    "OBJ_ADAPTER",
    "DATA_CONVERSION",
    "OBJECT_NOT_EXIST",
    "TRANSACTION_REQUIRED",
    "TRANSACTION_ROLLEDBACK",
    "INVALID_TRANSACTION",
    "INV_POLICY",
    "CODESET_INCOMPATIBLE",
    "REBIND",
    "TIMEOUT",
    "TRANSACTION_UNAVAILABLE",
    "TRANSACTION_MODE",
    "BAD_QOS",
    "INVALID_ACTIVITY",
    "ACTIVITY_COMPLETED",
    "ACTIVITY_REQUIRED",
};

static_assert(static_cast<int32_t>(SystemExceptionKind::ACTIVITY_REQUIRED) ==
              static_cast<int32_t>(kNames.size()));

constexpr std::string_view kIdPrefix = "IDL:omg.org/CORBA/";
constexpr std::string_view kIdSuffix = ":1.0";

std::string minorText(uint32_t minor) {
    if ((minor & 0xFFFFF000u) == kOmgVmcid) {
        return "OMG " + std::to_string(minor & 0xFFFu) + " (" + orbHexText(minor) + ")";
    }
    return orbHexText(minor);
}

const char* completedText(CompletionStatus completed) {
    switch (completed) {
    case CompletionStatus::Yes: return "YES";
    case CompletionStatus::No: return "NO";
    case CompletionStatus::Maybe: break;
    }
    return "MAYBE";
}

std::string describe(const std::string& repositoryId, uint32_t minor, CompletionStatus completed,
                     const std::string& detail) {
    std::string text = "CORBA System Exception: [" + shownWireText(repositoryId) +
                       "], minor code " + minorText(minor) + ", completed " +
                       completedText(completed);
    if (!detail.empty()) {
        text += ", " + detail;
    }
    return text;
}

}  // namespace

std::string systemExceptionRepositoryId(SystemExceptionKind kind) {
    const auto code = static_cast<int32_t>(kind);
    std::string_view name = "UNKNOWN";
    if (code >= 1 && code <= static_cast<int32_t>(kNames.size())) {
        name = kNames[static_cast<size_t>(code - 1)];
    }
    std::string id(kIdPrefix);
    id += name;
    id += kIdSuffix;
    return id;
}

std::optional<SystemExceptionKind> systemExceptionKindFromRepositoryId(const std::string& id) {
    std::string_view text(id);
    if (text.size() <= kIdPrefix.size() + kIdSuffix.size() || !text.starts_with(kIdPrefix) ||
        !text.ends_with(kIdSuffix)) {
        return std::nullopt;
    }
    text.remove_prefix(kIdPrefix.size());
    text.remove_suffix(kIdSuffix.size());
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == text) {
            return static_cast<SystemExceptionKind>(static_cast<int32_t>(i) + 1);
        }
    }
    return std::nullopt;
}

int32_t systemExceptionNumber(SystemExceptionKind kind) {
    return OrbErrorNumber::kSystemExceptionBase | static_cast<int32_t>(kind);
}

OrbSystemException::OrbSystemException(SystemExceptionKind kind, uint32_t minor,
                                       CompletionStatus completed, const std::string& detail,
                                       const std::string& source)
    : OrbSystemException(kind, systemExceptionRepositoryId(kind), minor, completed, detail,
                         source) {}

OrbSystemException::OrbSystemException(SystemExceptionKind kind, std::string repositoryId,
                                       uint32_t minor, CompletionStatus completed,
                                       const std::string& detail, const std::string& source)
    : OrbError(systemExceptionNumber(kind), source,
               describe(repositoryId, minor, completed, detail)),
      kind_(kind),
      repositoryId_(std::move(repositoryId)),
      minor_(minor),
      completed_(completed) {}

OrbSystemException OrbSystemException::fromReply(const std::string& repositoryId, uint32_t minor,
                                                 uint32_t completed) {
    const SystemExceptionKind kind =
        systemExceptionKindFromRepositoryId(repositoryId).value_or(SystemExceptionKind::UNKNOWN);
    const CompletionStatus status =
        completed <= 2 ? static_cast<CompletionStatus>(completed) : CompletionStatus::Maybe;
    return OrbSystemException(kind, repositoryId, minor, status, {}, {});
}

std::exception_ptr OrbSystemException::copy() const { return std::make_exception_ptr(*this); }

void throwSystemException(SystemExceptionKind kind, uint32_t minor, CompletionStatus completed,
                          const std::string& detail) {
    throw OrbSystemException(kind, minor, completed, detail);
}

}  // namespace quorvel::orb
