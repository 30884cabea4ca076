// The URL escapes of corbaname, made here so that what a server's to_url
// gives can be compared with a value of the check's own. Names and their
// stringified form: naming/harness/run_names.hpp, naming/types/nm_string_name.hpp.
#pragma once

#include <string>

namespace quorvel::naming::check {

// Octets a corbaname URL may hold unescaped after "#": letters, digits
// and ; / : ? @ & = + $ , - _ . ! ~ * ' ( ).
bool isUrlSafe(unsigned char c);
// Undoes %XX escapes; false for a "%" without two hex digits behind it.
bool unescapeUrl(const std::string& text, std::string& octets);

}  // namespace quorvel::naming::check
