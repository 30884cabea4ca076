#include "naming/tree/context_listing.hpp"

#include "naming/proxies/nm_listing_drain.hpp"
#include "naming/types/nm_binding.hpp"
#include "naming/types/nm_binding_seq.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "orb/base/orb_globals.hpp"

namespace quorvel::naming::tree {

namespace {

constexpr int32_t kBatchForSearch = 1000;

void append(std::vector<ListedBinding>& into, const c_NmBindingSeq& list) {
    for (int32_t i = 0; i < list.Length(); ++i) {
        const std::shared_ptr<c_NmBinding> binding = list.Item(i);
        if (!binding || !binding->binding_name) continue;
        const std::vector<NmComponentText> name = componentsOf(binding->binding_name.get());
        // A binding's name in a list is one component.
        into.push_back({name.empty() ? NmComponentText{} : name.back(), binding->binding_type == 1,
                        binding->binding_type});
    }
}

}  // namespace

std::vector<ListedBinding> listBindings(c_NmContext& context, int32_t batch, size_t limit) {
    size_t read = 0;
    return listBindings(context, batch, limit, read);
}

std::vector<ListedBinding> listBindings(c_NmContext& context, int32_t batch, size_t limit,
                                        size_t& read) {
    read = 0;
    try {
        ListingDrain drain;
        // 0 asks for everything: the largest count the wire can carry.
        drain.howMany = batch > 0 ? batch : -1;
        drain.limit = limit;
        std::vector<ListedBinding> bindings;
        drainListing(context, drain, [&](const c_NmBindingSeq* list, bool) {
            if (list) append(bindings, *list);
            read = bindings.size();
            return true;
        });
        return bindings;
    } catch (...) {
        orb::OrbGlobals::instance().reraise("listBindings", "");
    }
}

std::optional<ListedBinding> findBinding(c_NmContext& context, const NmComponentText& component) {
    std::vector<ListedBinding> bindings = listBindings(context, kBatchForSearch, kMaxBindings);
    if (bindings.size() > kMaxBindings) raiseTooManyBindings("findBinding", kMaxBindings);
    for (ListedBinding& binding : bindings) {
        if (binding.component.id == component.id && binding.component.kind == component.kind) {
            return std::move(binding);
        }
    }
    return std::nullopt;
}

}  // namespace quorvel::naming::tree
