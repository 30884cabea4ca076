// to-string, to-name, to-url and resolve-str: the string operations of the
// extended root context.
#include "naming/cli/cli_commands.hpp"

#include "naming/cli/cli_session.hpp"
#include "naming/cli/string_names.hpp"
#include "naming/locate/required_object.hpp"
#include "naming/proxies/nm_context_ext.hpp"
#include "naming/types/nm_name_component_seq.hpp"

namespace quorvel::naming::cli {

CommandOutput toStringCommand(CliSession& session, const std::vector<std::string>& idsAndKinds) {
    const std::shared_ptr<c_NmContextExt> root = session.rootExt();
    std::vector<NameText> components;
    for (size_t i = 0; i + 1 < idsAndKinds.size(); i += 2) {
        components.push_back({idsAndKinds[i], idsAndKinds[i + 1]});
    }
    const std::string text = requiredObject(root).toString(nameOf(components));
    CommandOutput out;
    out.data["string"] = text;
    appendLine(out.text, text);
    return out;
}

CommandOutput toNameCommand(CliSession& session, const std::string& stringName) {
    const std::shared_ptr<c_NmContextExt> root = session.rootExt();
    const auto name = requiredObject(root).toName(stringName);
    CommandOutput out;
    nlohmann::json components = nlohmann::json::array();
    for (const NameText& component : componentsOf(&requiredObject(name))) {
        components.push_back({{"id", component.id}, {"kind", component.kind}});
        appendLine(out.text, "id=\"" + component.id + "\" kind=\"" + component.kind + "\"");
    }
    out.data["name"] = std::move(components);
    return out;
}

CommandOutput toUrlCommand(CliSession& session, const std::string& address,
                           const std::string& stringName) {
    const std::shared_ptr<c_NmContextExt> root = session.rootExt();
    const std::string url = requiredObject(root).toUrl(address, stringName);
    CommandOutput out;
    out.data["url"] = url;
    appendLine(out.text, url);
    return out;
}

CommandOutput resolveStrCommand(CliSession& session, const std::string& stringName) {
    const std::shared_ptr<c_NmContextExt> root = session.rootExt();
    CommandOutput out;
    out.data["name"] = stringName;
    addObject(out, describeObject(requiredObject(root).resolveStr(stringName)));
    return out;
}

}  // namespace quorvel::naming::cli
