#include "naming/types/nm_string_name.hpp"

#include "naming/types/nm_memberless_exceptions.hpp"
#include "naming/types/nm_name_component.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "orb/base/orb_globals.hpp"

namespace quorvel::naming {

namespace {

[[noreturn]] void invalidName(const std::string& text, const std::string& reason) {
    try {
        orb::OrbGlobals::instance().raiseUserException(std::make_shared<c_NmInvalidNameEx>());
    } catch (...) {
        orb::OrbGlobals::instance().reraise("parseStringName", "\"" + text + "\": " + reason);
    }
}

// The one escaping rule: "/", "." and "\" behind a "\".
bool needsEscape(char c) { return c == '/' || c == '.' || c == '\\'; }

std::string escaped(const std::string& part) {
    std::string out;
    for (const char c : part) {
        if (needsEscape(c)) out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

std::shared_ptr<c_NmNameComponentSeq> nameOf(const NmNameText& components) {
    auto name = std::make_shared<c_NmNameComponentSeq>();
    name->Length(static_cast<int32_t>(components.size()));
    int32_t index = 0;
    for (const NmComponentText& part : components) {
        auto component = std::make_shared<c_NmNameComponent>();
        component->id = part.id;
        component->kind = part.kind;
        name->Item(index++, std::move(component));
    }
    return name;
}

NmNameText componentsOf(const c_NmNameComponentSeq* name) {
    NmNameText components;
    if (!name) return components;
    for (int32_t i = 0; i < name->Length(); ++i) {
        const std::shared_ptr<c_NmNameComponent> component = name->Item(i);
        components.push_back(component ? NmComponentText{component->id, component->kind}
                                       : NmComponentText{});
    }
    return components;
}

NmNameText parseStringName(const std::string& text) {
    if (text.empty()) invalidName(text, "an empty name");
    NmNameText components;
    NmComponentText current;
    bool inKind = false;  // a "." was seen in this component
    bool any = false;     // the component holds at least one character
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
            if (!needsEscape(next)) {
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

std::string formatStringName(const NmComponentText& component) {
    if (component.kind.empty()) {
        return component.id.empty() ? "." : escaped(component.id);
    }
    return escaped(component.id) + "." + escaped(component.kind);
}

std::string formatStringName(const NmNameText& components) {
    std::string out;
    for (size_t i = 0; i < components.size(); ++i) {
        if (i > 0) out += '/';
        out += formatStringName(components[i]);
    }
    return out;
}

}  // namespace quorvel::naming
