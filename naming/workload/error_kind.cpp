#include "naming/workload/error_kind.hpp"

#include "orb/base/orb_error.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/base/orb_system_exception.hpp"

#include <exception>

namespace quorvel::naming::workload {

std::string exceptionNameOf(const std::string& repositoryId) {
    const size_t versionAt = repositoryId.rfind(':');
    const size_t nameAt = repositoryId.rfind('/', versionAt);
    if (repositoryId.rfind("IDL:", 0) != 0 || versionAt == std::string::npos || versionAt <= 4) {
        return repositoryId;
    }
    const size_t from = nameAt == std::string::npos || nameAt < 4 ? 4 : nameAt + 1;
    return repositoryId.substr(from, versionAt - from);
}

std::string pendingErrorKind() {
    try {
        throw;
    } catch (const orb::OrbSystemException& e) {
        // Appended piece by piece: GCC 12 warns falsely on operator+ here.
        std::string kind = exceptionNameOf(e.repositoryId());
        kind += " minor ";
        kind += orb::orbHexText(e.minor());
        return kind;
    } catch (const orb::OrbUserException& e) {
        return e.exception() ? exceptionNameOf(e.exception()->TypeId()) : "user exception";
    } catch (const orb::OrbError& e) {
        std::string kind = "Error ";
        kind += orb::orbHexText(static_cast<uint32_t>(e.number()));
        return kind;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace quorvel::naming::workload
