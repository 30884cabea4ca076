// Names as their components' text and in their stringified form,
// "a/b.kind/c": components joined by "/", id and kind by ".", with "\"
// escaping "/", "." and "\" itself. The form that to_name reads and
// to_string writes, and the one maker of a Name from its components.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::naming {

class c_NmNameComponentSeq;

struct NmComponentText {
    NmComponentText() = default;
    // A component of this id and kind; an id alone has the empty kind, so
    // that nameOf({"a", "b"}) names a/b and nameOf({{"a", "k"}}) a.k.
    NmComponentText(std::string componentId, std::string componentKind = {})
        : id(std::move(componentId)), kind(std::move(componentKind)) {}
    NmComponentText(const char* componentId, const char* componentKind = "")
        : id(componentId), kind(componentKind) {}

    std::string id;
    std::string kind;
    bool operator==(const NmComponentText&) const = default;
};
using NmNameText = std::vector<NmComponentText>;

// A Name of these components, in their order.
std::shared_ptr<c_NmNameComponentSeq> nameOf(const NmNameText& components);
// The components of name; none for no name, an empty one for a missing
// component.
NmNameText componentsOf(const c_NmNameComponentSeq* name);

// Raises the InvalidName user exception, with the reason behind the
// description, wherever omniNames' to_name does: an empty text or
// component, a second "." in a component, a "." with no kind after a
// non-empty id ("a."; "." alone is the empty id and kind), a "\" at the
// end or before any character but "/", "." and "\".
NmNameText parseStringName(const std::string& text);

// A whole name, and one component as the name of that component alone
// ("." for an empty id and kind).
std::string formatStringName(const NmNameText& components);
std::string formatStringName(const NmComponentText& component);

}  // namespace quorvel::naming
