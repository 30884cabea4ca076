// The scratch context a run works in: bound under the root with a name of
// its own, and removed as a whole when the run ends, bindings and
// sub-contexts first, whatever the checks left behind. Only contexts the
// run made are emptied and destroyed: a context binding to any other
// context (the root, say, from a server that hands out strange
// references) is only unbound. Nothing outside it is touched.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace quorvel::naming {
class c_NmContext;
}  // namespace quorvel::naming

namespace quorvel::naming::harness {

// "quorvel-" and the run's kind ("check", "load"), then the process id,
// the UTC time and four random hex digits
// (quorvel-check-4711-20261230T143000-9f3a).
std::string scratchContextName(const std::string& kind);

class ScratchContext {
public:
    // Binds a new context under name in root; raises what bind_new_context
    // raises. The clean-up reads up to mostBindings bindings of each
    // context (a listing that goes on past them counts as a failure).
    ScratchContext(const std::shared_ptr<c_NmContext>& root, std::string name, size_t mostBindings);

    const std::string& name() const { return name_; }
    const std::shared_ptr<c_NmContext>& context() const { return context_; }
    const std::shared_ptr<c_NmContext>& root() const { return root_; }

    // A context the run made (new_context, bind_new_context): emptied and
    // destroyed by remove, bound or not.
    void own(const std::shared_ptr<c_NmContext>& context);

    // Empties and destroys the run's contexts below the scratch context,
    // then those bound nowhere, then the scratch context, and unbinds it
    // from the root. Goes on past failures; returns the first one, "" when
    // all went well.
    std::string remove();

private:
    void unbindFromRoot();

    std::shared_ptr<c_NmContext> root_;
    std::string name_;
    size_t mostBindings_;
    std::shared_ptr<c_NmContext> context_;
    std::vector<std::shared_ptr<c_NmContext>> owned_;
};

}  // namespace quorvel::naming::harness
