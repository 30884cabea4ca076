#include "naming/cli/command_output.hpp"

#include "orb/base/orb_wire_text.hpp"

namespace quorvel::naming::cli {

void appendLine(std::string& text, const std::string& line) {
    orb::appendEscapedControlText(text, line);
    text += '\n';
}

void addObject(CommandOutput& out, const ObjectText& object) {
    if (object.nil) {
        out.data["type_id"] = nullptr;
        out.data["ior"] = nullptr;
        appendLine(out.text, "nil");
        out.quiet = out.text;
        return;
    }
    out.data["type_id"] = object.typeId;
    out.data["ior"] = object.ior;
    appendLine(out.text, object.typeId);
    appendLine(out.text, object.ior);
    out.quiet.emplace();
    appendLine(*out.quiet, object.ior);
}

}  // namespace quorvel::naming::cli
