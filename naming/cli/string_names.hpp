// Names in their stringified form, "a/b.kind/c": components joined by "/",
// id and kind by ".", with "\" escaping "/", "." and "\" itself. The form
// that to_name reads and to_string writes.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace quorvel::naming {
class c_NmNameComponentSeq;
}  // namespace quorvel::naming

namespace quorvel::naming::cli {

struct NameText {
    std::string id;
    std::string kind;
};

// Raises the InvalidName user exception, with the reason behind the
// description, wherever omniNames' to_name does: an empty text or
// component, a second "." in a component, a "." with no kind after a
// non-empty id ("a."; "." alone is the empty id and kind), a "\" at the
// end or before any character but "/", "." and "\".
std::vector<NameText> parseStringName(const std::string& text);
std::shared_ptr<c_NmNameComponentSeq> toNameSeq(const std::vector<NameText>& components);
std::shared_ptr<c_NmNameComponentSeq> toNameSeq(const std::string& text);
std::vector<NameText> fromNameSeq(const c_NmNameComponentSeq& name);

// One component ("." alone for an empty id and kind) and a whole name.
std::string formatComponent(const NameText& component);
std::string formatStringName(const std::vector<NameText>& components);

}  // namespace quorvel::naming::cli
