#include "naming/cli/string_names.hpp"

#include "naming/types/nm_memberless_exceptions.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "orb/base/orb_globals.hpp"

namespace quorvel::naming::cli {

namespace {

[[noreturn]] void invalidName(const std::string& text, const std::string& reason) {
    try {
        orb::OrbGlobals::instance().raiseUserException(std::make_shared<c_NmInvalidNameEx>());
    } catch (...) {
        orb::OrbGlobals::instance().reraise("parseStringName", "\"" + text + "\": " + reason);
    }
}

std::string escaped(const std::string& part) {
    std::string out;
    for (const char c : part) {
        if (c == '/' || c == '.' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

std::vector<NameText> parseStringName(const std::string& text) {
    if (text.empty()) invalidName(text, "an empty name");
    std::vector<NameText> components;
    NameText current;
    bool inKind = false;  // a "." was seen in this component
    bool any = false;  // the component holds at least one character
    auto finish = [&] {
        if (!any) invalidName(text, "an empty component");
        // "." alone is the empty id and kind; "a." names no kind after its ".".
        if (inKind && current.kind.empty() && !current.id.empty()) {
            invalidName(text, "a \".\" with no kind after it");
        }
        components.push_back(std::move(current));
        current = {};
        inKind = false;
        any = false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            if (i + 1 == text.size()) invalidName(text, "a \"\\\" at the end");
            const char next = text[++i];
            if (next != '/' && next != '.' && next != '\\') {
                invalidName(text, "a \"\\\" before a character that needs no escape");
            }
            (inKind ? current.kind : current.id) += next;
            any = true;
        } else if (c == '/') {
            finish();
        } else if (c == '.') {
            if (inKind) invalidName(text, "a second \".\" in one component");
            inKind = true;
            any = true;
        } else {
            (inKind ? current.kind : current.id) += c;
            any = true;
        }
    }
    finish();
    return components;
}

std::shared_ptr<c_NmNameComponentSeq> toNameSeq(const std::vector<NameText>& components) {
    auto name = std::make_shared<c_NmNameComponentSeq>();
    name->Length(static_cast<int32_t>(components.size()));
    int32_t index = 0;
    for (const NameText& part : components) {
        auto component = std::make_shared<c_NmNameComponent>();
        component->id = part.id;
        component->kind = part.kind;
        name->Item(index++, std::move(component));
    }
    return name;
}

std::shared_ptr<c_NmNameComponentSeq> toNameSeq(const std::string& text) {
    return toNameSeq(parseStringName(text));
}

std::vector<NameText> fromNameSeq(const c_NmNameComponentSeq& name) {
    std::vector<NameText> components;
    for (int32_t i = 0; i < name.Length(); ++i) {
        const std::shared_ptr<c_NmNameComponent> component = name.Item(i);
        components.push_back(component ? NameText{component->id, component->kind} : NameText{});
    }
    return components;
}

std::string formatComponent(const NameText& component) {
    if (component.kind.empty()) {
        return component.id.empty() ? "." : escaped(component.id);
    }
    return escaped(component.id) + "." + escaped(component.kind);
}

std::string formatStringName(const std::vector<NameText>& components) {
    std::string out;
    for (const NameText& component : components) {
        if (!out.empty()) out += '/';
        out += formatComponent(component);
    }
    return out;
}

}  // namespace quorvel::naming::cli
