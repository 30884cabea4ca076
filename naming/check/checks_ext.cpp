// Checks of the NamingContextExt operations: to_string, to_name, to_url
// and resolve_str. A server whose contexts are no NamingContextExt skips
// them.
#include "naming/check/check_functions.hpp"

#include "naming/check/check_names.hpp"
#include "naming/check/check_scope.hpp"
#include "naming/harness/call_outcomes.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/proxies/nm_context_ext.hpp"
#include "naming/types/nm_repository_ids.hpp"

#include <cstdio>

namespace quorvel::naming::check {

namespace {

// Every character that to_string must escape, in ids and kinds.
const harness::Components kEscaped = {{"a/b", "c.d"}, {"e\\f", ""}, {"x.y", "z/\\"}};
// What a URL cannot hold unescaped: a space, "%", "#", "<", ">", and the
// "\" of the escapes.
const harness::Components kUrlUnsafe = {{"a b%c", ""}, {"d#e", "f<g>"}, {"h.i", ""}};
constexpr const char* kUrlAddress = ":example.org:2809";

// [id "a/b" kind "c.d"] ... as a detail shows components, unescaped.
std::string listed(const harness::Components& components) {
    std::string text;
    for (const harness::Component& c : components) {
        if (!text.empty()) text += ' ';
        text += "[id \"";
        text += c.id;
        text += "\" kind \"";
        text += c.kind;
        text += "\"]";
    }
    return text.empty() ? "[]" : text;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// text with every octet that a URL may not hold as %XX.
std::string urlEscaped(const std::string& text) {
    std::string out;
    for (const unsigned char c : text) {
        if (isUrlSafe(c)) {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace

CheckOutcome checkExtToString(CheckScope& s) {
    std::string whyNot;
    const auto ext = s.extended(whyNot);
    if (!ext) return skipped(whyNot);
    const std::string expected = formatStringName(kEscaped);
    s.step("to_string of " + listed(kEscaped), quoted(expected));
    const std::string got = ext->toString(nameOf(kEscaped));
    if (got != expected)
        return failed("to_string of " + listed(kEscaped), quoted(got), quoted(expected));
    return passed();
}

CheckOutcome checkExtToName(CheckScope& s) {
    std::string whyNot;
    const auto ext = s.extended(whyNot);
    if (!ext) return skipped(whyNot);
    const std::string text = formatStringName(kEscaped);
    s.step("to_name of " + quoted(text), listed(kEscaped));
    const harness::Components got = componentsOf(ext->toName(text).get());
    if (got != kEscaped) return failed("to_name of " + quoted(text), listed(got), listed(kEscaped));
    std::string wrong;
    for (const char* malformed : {"a//b", "a\\"}) {
        s.step("to_name of " + quoted(malformed), "InvalidName");
        const auto raised = harness::userExceptionOf([&] { ext->toName(malformed); });
        if (!harness::isException(raised, NmRepositoryId::kInvalidName)) {
            wrong +=
                (wrong.empty() ? "" : ", ") + quoted(malformed) + ": " + harness::replyText(raised);
        }
    }
    if (!wrong.empty()) {
        return failed("to_name of \"a//b\" and of \"a\\\" (a trailing \\)", wrong,
                      "InvalidName from each");
    }
    return passed();
}

CheckOutcome checkExtToUrl(CheckScope& s) {
    std::string whyNot;
    const auto ext = s.extended(whyNot);
    if (!ext) return skipped(whyNot);
    const std::string name = formatStringName(kUrlUnsafe);
    const std::string prefix = std::string("corbaname:") + kUrlAddress + "#";
    const std::string expected = prefix + urlEscaped(name);
    const std::string sent = "to_url(" + quoted(kUrlAddress) + ", " + quoted(name) + ")";
    s.step(sent, quoted(expected));
    const std::string url = ext->toUrl(kUrlAddress, name);
    // More may be escaped than needed; what is left must be legal, and
    // undoing the escapes must give the name back.
    bool legal = url.rfind(prefix, 0) == 0;
    std::string back;
    if (legal) {
        const std::string tail = url.substr(prefix.size());
        for (const unsigned char c : tail) legal = legal && (isUrlSafe(c) || c == '%');
        legal = legal && unescapeUrl(tail, back) && back == name;
    }
    if (!legal) return failed(sent, quoted(url), quoted(expected) + " (or with more escaped)");

    // A normal reply shows the URL it gave.
    const auto attempt = [&](const std::string& address, const std::string& text,
                             const char* wanted) {
        std::string given;
        const auto raised = harness::userExceptionOf([&] { given = ext->toUrl(address, text); });
        if (harness::isException(raised, wanted)) return std::string();
        return "to_url(" + quoted(address) + ", " + quoted(text) +
               "): " + (raised ? harness::replyText(raised) : quoted(given));
    };
    s.step("to_url with an empty address", "InvalidAddress");
    std::string wrong = attempt("", "a", NmRepositoryId::kInvalidAddress);
    s.step("to_url with an empty string name", "InvalidName");
    const std::string noName = attempt(kUrlAddress, "", NmRepositoryId::kInvalidName);
    if (!noName.empty()) wrong += (wrong.empty() ? "" : ", ") + noName;
    if (!wrong.empty()) {
        return failed("to_url with an empty address, and with an empty string name", wrong,
                      "InvalidAddress for the first, InvalidName for the second");
    }
    return passed();
}

CheckOutcome checkExtResolveStr(CheckScope& s) {
    std::string whyNot;
    const auto ext = s.extended(whyNot);
    if (!ext) return skipped(whyNot);
    const harness::Components name = {{"d", ""}, {"p.q", "r/s"}};
    s.step("bind_new_context d", "a new context");
    s.bindNewContext(nameOf({"d"}));
    const auto object = s.object();
    s.step("bind " + formatStringName(name), "a normal reply");
    s.work().bind(nameOf(name), object);
    const std::string text = formatStringName(name);
    s.step("resolve_str " + quoted(text), "the reference bound");
    const harness::ReferenceIdentity byString = harness::identityOf(ext->resolveStr(text));
    s.step("resolve " + listed(name), "the reference bound");
    const harness::ReferenceIdentity byName = harness::identityOf(s.work().resolve(nameOf(name)));
    if (byString != byName || byName != harness::identityOf(object)) {
        return failed("resolve_str " + quoted(text) + " and resolve " + listed(name),
                      harness::shown(byString) + " and " + harness::shown(byName),
                      harness::shown(harness::identityOf(object)) + " from both");
    }
    return passed();
}

}  // namespace quorvel::naming::check
