// Names as the checks build them and show them: components, the Name
// sequence, and the stringified form with "\" escaping "/", "." and "\",
// made here so that what a server's to_string gives can be compared with
// a value of the check's own.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::naming {
class c_NmNameComponentSeq;
}  // namespace quorvel::naming

namespace quorvel::naming::check {

struct Component {
    std::string id;
    std::string kind;
    bool operator==(const Component&) const = default;
};
using Components = std::vector<Component>;
using Name = std::shared_ptr<c_NmNameComponentSeq>;

Name nameOf(const Components& components);
// Components of these ids and empty kinds.
Name nameOf(std::initializer_list<std::string> ids);
Components componentsOf(const c_NmNameComponentSeq* name);

// "a\/b.k/c": ids and kinds escaped, "." between them when the kind is not
// empty ("." alone for an empty id and kind), "/" between components.
std::string stringified(const Components& components);
// The same for one component.
std::string stringified(const Component& component);

// The components in a detail: "a/b.k", or "<empty name>".
std::string shown(const Components& components);
std::string shown(const c_NmNameComponentSeq* name);

// Octets a corbaname URL may hold unescaped after "#": letters, digits
// and ; / : ? @ & = + $ , - _ . ! ~ * ' ( ).
bool isUrlSafe(unsigned char c);
// Undoes %XX escapes; false for a "%" without two hex digits behind it.
bool unescapeUrl(const std::string& text, std::string& octets);

}  // namespace quorvel::naming::check
