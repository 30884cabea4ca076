// Names as the checks build and show them: components and the Name
// sequence (naming/types/nm_string_name.hpp, the stringified form made by
// its one rule, so that what a server's to_string gives can be compared
// with a value of the check's own), and the URL escapes of corbaname.
#pragma once

#include "naming/harness/run_names.hpp"

#include <string>

namespace quorvel::naming::check {

// Octets a corbaname URL may hold unescaped after "#": letters, digits
// and ; / : ? @ & = + $ , - _ . ! ~ * ' ( ).
bool isUrlSafe(unsigned char c);
// Undoes %XX escapes; false for a "%" without two hex digits behind it.
bool unescapeUrl(const std::string& text, std::string& octets);

}  // namespace quorvel::naming::check
