#include "command_output.hpp"

#include "orb_interfaces.hpp"
#include "orb_object_ref.hpp"

void appendLine(std::string& text, const std::string& line) {
    static const char* const digits = "0123456789ABCDEF";
    for (const char c : line) {
        const auto octet = static_cast<unsigned char>(c);
        if (octet < 0x20 || octet == 0x7f) {
            text += "\\x";
            text += digits[octet >> 4];
            text += digits[octet & 0xf];
        } else {
            text += c;
        }
    }
    text += '\n';
}

ObjectText describeObject(const std::shared_ptr<cOrbObject>& object) {
    const std::shared_ptr<OrbObjectRef> ref = object ? object->getObjRef() : nullptr;
    if (!ref) return {};
    return {object->getId(), ref->toString(), false};
}

void addObject(CommandOutput& out, const ObjectText& object) {
    if (object.nil) {
        out.data["type_id"] = nullptr;
        out.data["ior"] = nullptr;
        appendLine(out.text, "nil");
        return;
    }
    out.data["type_id"] = object.typeId;
    out.data["ior"] = object.ior;
    appendLine(out.text, object.typeId);
    appendLine(out.text, object.ior);
}
