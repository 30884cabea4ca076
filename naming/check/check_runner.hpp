// A run of checks against one name server: the scratch context is made,
// each check runs in a fresh context of its own inside it, and the
// scratch context is removed at the end, also after a failure, a system
// exception, or SIGINT/SIGTERM (which end the run after the call under way).
#pragma once

#include "naming/check/check_report.hpp"
#include "naming/check/check_settings.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::naming {
class c_NmContext;
}  // namespace quorvel::naming

namespace quorvel::naming::check {

// Called before each check: its number from 1, of how many, its id.
using CheckProgress = std::function<void(size_t number, size_t of, const std::string& id)>;

// Ids in settings.only must be in the table (findCheck). A failure to
// make the scratch context is reported in the report, not raised.
CheckReport runChecks(const std::shared_ptr<c_NmContext>& root, const CheckSettings& settings,
                      const CheckProgress& progress);

}  // namespace quorvel::naming::check
