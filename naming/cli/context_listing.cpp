#include "naming/cli/context_listing.hpp"

#include "naming/types/nm_binding.hpp"
#include "naming/proxies/nm_binding_iterator.hpp"
#include "naming/types/nm_binding_seq.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "orb/base/orb_globals.hpp"
#include "orb/base/orb_system_exception.hpp"

#include <exception>

namespace quorvel::naming::cli {

namespace {

constexpr int32_t kBatchForSearch = 1000;

void append(std::vector<ListedBinding>& into, const c_NmBindingSeq& list) {
    for (int32_t i = 0; i < list.Length(); ++i) {
        const std::shared_ptr<c_NmBinding> binding = list.Item(i);
        if (!binding || !binding->binding_name) continue;
        const std::vector<NameText> name = fromNameSeq(*binding->binding_name);
        // A binding's name in a list is one component.
        into.push_back({name.empty() ? NameText{} : name.back(), binding->binding_type == 1,
                        binding->binding_type});
    }
}

void destroyAfterFailure(c_NmBindingIterator& iterator) {
    try {
        iterator.destroy();
    } catch (const std::exception& e) {
        orb::OrbGlobals::instance().log().line(std::string("list: iterator not destroyed: ") + e.what());
    } catch (...) {
        orb::OrbGlobals::instance().log().line("list: iterator not destroyed");
    }
}

}  // namespace

void raiseTooManyBindings(const std::string& source, size_t limit) {
    try {
        throwSystemException(orb::SystemExceptionKind::IMP_LIMIT, 0, orb::CompletionStatus::No,
                             "more than " + std::to_string(limit) + " bindings in one listing");
    } catch (...) {
        orb::OrbGlobals::instance().reraise(source, "");
    }
}

std::vector<ListedBinding> listBindings(c_NmContext& context, int32_t batch, size_t limit) {
    size_t read = 0;
    return listBindings(context, batch, limit, read);
}

std::vector<ListedBinding> listBindings(c_NmContext& context, int32_t batch, size_t limit,
                                        size_t& read) {
    read = 0;
    try {
        // 0 asks for everything: the largest count the wire can carry.
        const int32_t howMany = batch > 0 ? batch : -1;
        std::shared_ptr<c_NmBindingSeq> list;
        std::shared_ptr<c_NmBindingIterator> iterator;
        context.list(howMany, list, iterator);
        std::vector<ListedBinding> bindings;
        if (list) append(bindings, *list);
        read = bindings.size();
        if (!iterator) return bindings;
        try {
            // An empty batch ends the listing too, whatever the server said.
            bool more = true;
            while (more && bindings.size() <= limit) {
                std::shared_ptr<c_NmBindingSeq> next;
                more = iterator->nextN(howMany, next);
                if (!next || next->Length() == 0) break;
                append(bindings, *next);
                read = bindings.size();
            }
        } catch (...) {
            destroyAfterFailure(*iterator);
            throw;
        }
        iterator->destroy();
        return bindings;
    } catch (...) {
        orb::OrbGlobals::instance().reraise("listBindings", "");
    }
}

std::optional<ListedBinding> findBinding(c_NmContext& context, const NameText& component) {
    std::vector<ListedBinding> bindings = listBindings(context, kBatchForSearch, kMaxBindings);
    if (bindings.size() > kMaxBindings) raiseTooManyBindings("findBinding", kMaxBindings);
    for (ListedBinding& binding : bindings) {
        if (binding.component.id == component.id && binding.component.kind == component.kind) {
            return std::move(binding);
        }
    }
    return std::nullopt;
}

}  // namespace quorvel::naming::cli
