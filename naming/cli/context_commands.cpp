// resolve, bind and its three siblings, new-context, bind-new-context,
// unbind, destroy and remove.
#include "naming/cli/cli_commands.hpp"

#include "naming/cli/cli_session.hpp"
#include "naming/cli/string_names.hpp"
#include "naming/locate/required_object.hpp"
#include "naming/proxies/m_nm_context.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/tree/context_listing.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "naming/types/nm_repository_ids.hpp"
#include "orb/base/orb_error.hpp"

namespace quorvel::naming::cli {

namespace {

CommandOutput done(const std::string& verb, const std::string& name) {
    CommandOutput out;
    out.data["name"] = name;
    out.data["done"] = verb;
    appendLine(out.text, verb + " " + name);
    out.quiet.emplace();
    return out;
}

// The parent context of a name and its last component.
struct Split {
    std::vector<NameText> parent;
    NameText last;
};
Split split(const std::string& name) {
    std::vector<NameText> components = parseStringName(name);
    const NameText last = components.back();
    components.pop_back();
    return {std::move(components), last};
}

bool isAlreadyBound(const orb::OrbUserException& error) {
    return error.exception() && error.exception()->TypeId() == NmRepositoryId::kAlreadyBound;
}

}  // namespace

CommandOutput resolveCommand(CliSession& session, const std::string& name) {
    const std::shared_ptr<c_NmContext> root = session.root();
    CommandOutput out;
    out.data["name"] = name;
    addObject(out, describeObject(requiredObject(root).resolve(toNameSeq(name))));
    return out;
}

CommandOutput bindCommand(CliSession& session, const BindVariant& variant, const std::string& name,
                          const std::string& objectText) {
    const std::shared_ptr<c_NmContext> root = session.root();
    const auto n = toNameSeq(name);
    const std::shared_ptr<orb::cOrbObject> object = session.toObject(objectText);
    c_NmContext& context = requiredObject(root);
    if (variant.context) {
        const std::shared_ptr<c_NmContext> target = m_NmContext::narrow(object);
        if (variant.replaces) {
            context.rebindContext(n, target);
        } else {
            context.bindContext(n, target);
        }
    } else if (variant.replaces) {
        context.rebind(n, object);
    } else {
        context.bind(n, object);
    }
    return done(variant.verb, name);
}

CommandOutput newContextCommand(CliSession& session) {
    const std::shared_ptr<c_NmContext> root = session.root();
    CommandOutput out;
    addObject(out, describeObject(requiredObject(root).newContext()));
    return out;
}

CommandOutput bindNewContextCommand(CliSession& session, const std::string& name, bool parents) {
    const std::shared_ptr<c_NmContext> root = session.root();
    const std::vector<NameText> components = parseStringName(name);
    c_NmContext& context = requiredObject(root);
    CommandOutput out;
    nlohmann::json created = nlohmann::json::array();
    if (parents) {
        // As mkdir -p: each missing context on the way is made, an existing
        // one is used as it is.
        for (size_t length = 1; length < components.size(); ++length) {
            const std::vector<NameText> prefix(components.begin(),
                                               components.begin() + static_cast<long>(length));
            try {
                context.bindNewContext(nameOf(prefix));
                created.push_back(formatStringName(prefix));
            } catch (const orb::OrbUserException& error) {
                if (!isAlreadyBound(error)) throw;
            }
        }
    }
    const std::shared_ptr<c_NmContext> made = context.bindNewContext(nameOf(components));
    created.push_back(name);
    out.data["name"] = name;
    out.data["created"] = created;
    addObject(out, describeObject(made));
    return out;
}

CommandOutput unbindCommand(CliSession& session, const std::string& name) {
    const std::shared_ptr<c_NmContext> root = session.root();
    requiredObject(root).unbind(toNameSeq(name));
    return done("unbound", name);
}

CommandOutput destroyCommand(CliSession& session, const std::string& name) {
    const std::shared_ptr<c_NmContext> root = session.root();
    const auto n = toNameSeq(name);
    c_NmContext& context = requiredObject(root);
    // A non-empty context refuses destroy with NotEmpty; nothing changes.
    requiredObject(m_NmContext::narrow(context.resolve(n))).destroy();
    context.unbind(n);
    return done("destroyed", name);
}

CommandOutput removeCommand(CliSession& session, const std::string& name) {
    const std::shared_ptr<c_NmContext> root = session.root();
    const Split parts = split(name);
    const auto n = toNameSeq(name);
    c_NmContext& context = requiredObject(root);
    // The binding's type comes from its parent's listing, the one place
    // that tells a context binding from an object binding.
    const std::shared_ptr<c_NmContext> parent =
        parts.parent.empty() ? root : m_NmContext::narrow(context.resolve(nameOf(parts.parent)));
    const std::optional<tree::ListedBinding> binding =
        tree::findBinding(requiredObject(parent), parts.last);
    const bool isContext = binding && binding->context;
    // A context is destroyed before it is unbound, as rmdir would, so that
    // none is left orphaned in the server; one that holds bindings refuses
    // with NotEmpty and nothing changes.
    if (isContext) requiredObject(m_NmContext::narrow(context.resolve(n))).destroy();
    // A name missing from the listing goes to the server as well, which
    // says why with NotFound.
    context.unbind(n);
    CommandOutput out = done("removed", name);
    out.data["was"] = isContext ? "context" : "object";
    return out;
}

}  // namespace quorvel::naming::cli
