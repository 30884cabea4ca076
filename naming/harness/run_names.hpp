// Names as a check or load run makes and shows them: components and the
// Name sequence (built by naming/types/nm_string_name.hpp), and a name as
// a detail or a report shows it.
#pragma once

#include "naming/types/nm_string_name.hpp"

#include <memory>
#include <string>
#include <vector>

namespace quorvel::naming::harness {

using Component = NmComponentText;
using Components = NmNameText;
using Name = std::shared_ptr<c_NmNameComponentSeq>;

// The components in a detail: "a/b.k", or "<empty name>".
std::string shown(const Components& components);
std::string shown(const c_NmNameComponentSeq* name);

}  // namespace quorvel::naming::harness
