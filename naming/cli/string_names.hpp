// Names as the commands take them: stringified names ("a/b.kind/c"), read
// and written by the one rule of naming/types/nm_string_name.hpp.
#pragma once

#include "naming/types/nm_string_name.hpp"

#include <memory>
#include <string>

namespace quorvel::naming::cli {

using NameText = NmComponentText;

// The Name that text stands for; raises InvalidName as parseStringName.
std::shared_ptr<c_NmNameComponentSeq> toNameSeq(const std::string& text);

}  // namespace quorvel::naming::cli
