// The operations a load run can make, by the names the command line uses.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::naming::workload {

enum class LoadOperation { Resolve, ResolveStr, List, BindUnbind, Mixed };

// "resolve", "resolve-str", "list", "bind-unbind", "mixed".
std::string_view operationText(LoadOperation operation);
std::optional<LoadOperation> operationFromText(std::string_view text);
std::vector<std::string> operationTexts();

}  // namespace quorvel::naming::workload
