#include "naming/check/check_names.hpp"

#include "naming/types/nm_name_component.hpp"
#include "naming/types/nm_name_component_seq.hpp"

#include <cctype>
#include <cstring>

namespace quorvel::naming::check {

Name nameOf(const Components& components) {
    auto name = std::make_shared<c_NmNameComponentSeq>();
    name->Length(static_cast<int32_t>(components.size()));
    int32_t i = 0;
    for (const Component& c : components) {
        auto component = std::make_shared<c_NmNameComponent>();
        component->id = c.id;
        component->kind = c.kind;
        name->Item(i++, component);
    }
    return name;
}

Name nameOf(std::initializer_list<std::string> ids) {
    Components components;
    for (const std::string& id : ids) components.push_back({id, ""});
    return nameOf(components);
}

Components componentsOf(const c_NmNameComponentSeq* name) {
    Components components;
    if (!name) return components;
    for (int32_t i = 0; i < name->Length(); ++i) {
        const std::shared_ptr<c_NmNameComponent> c = name->Item(i);
        components.push_back(c ? Component{c->id, c->kind} : Component{});
    }
    return components;
}

namespace {

std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '/' || c == '.' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

std::string stringified(const Component& component) {
    if (component.kind.empty()) return component.id.empty() ? "." : escaped(component.id);
    return escaped(component.id) + "." + escaped(component.kind);
}

std::string stringified(const Components& components) {
    std::string text;
    for (size_t i = 0; i < components.size(); ++i) {
        if (i > 0) text += '/';
        text += stringified(components[i]);
    }
    return text;
}

std::string shown(const Components& components) {
    return components.empty() ? "<empty name>" : stringified(components);
}

std::string shown(const c_NmNameComponentSeq* name) { return shown(componentsOf(name)); }

bool isUrlSafe(unsigned char c) {
    return std::isalnum(c) != 0 || (c != 0 && std::strchr(";/:?@&=+$,-_.!~*'()", c) != nullptr);
}

bool unescapeUrl(const std::string& text, std::string& octets) {
    octets.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            octets += text[i];
            continue;
        }
        if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            return false;
        }
        octets += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
    }
    return true;
}

}  // namespace quorvel::naming::check
