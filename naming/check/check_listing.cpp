#include "naming/check/check_listing.hpp"

#include "naming/check/check_calls.hpp"
#include "naming/check/check_interrupt.hpp"
#include "naming/types/nm_binding.hpp"
#include "naming/proxies/nm_binding_iterator.hpp"
#include "naming/types/nm_binding_seq.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "orb/base/orb_globals.hpp"

#include <exception>

namespace quorvel::naming::check {

namespace {

// How many differences a mismatch names before "...".
constexpr size_t kShownDifferences = 3;

}  // namespace

void destroyAfterFailure(c_NmBindingIterator& iterator) {
    try {
        iterator.destroy();
    } catch (const std::exception& e) {
        orb::OrbGlobals::instance().log().line(std::string("iterator not destroyed after a failure: ") +
                                          e.what());
    }
}

SeenBinding seenBinding(const c_NmBinding& binding) {
    const Components name = componentsOf(binding.binding_name.get());
    // A listed binding's name is one component; anything else shows as the
    // whole name in one id, so that it never matches.
    if (name.size() == 1) return {name.front(), binding.binding_type};
    std::string whole = "<";
    whole += shown(name);
    whole += '>';
    const Component component{whole, ""};
    return {component, binding.binding_type};
}

void appendBindings(std::vector<SeenBinding>& into, const c_NmBindingSeq* list) {
    if (!list) return;
    for (int32_t i = 0; i < list->Length(); ++i) {
        if (const std::shared_ptr<c_NmBinding> binding = list->Item(i)) {
            into.push_back(seenBinding(*binding));
        }
    }
}

size_t walkCallLimit(size_t expected, int32_t batch) {
    const size_t perCall = batch > 0 ? static_cast<size_t>(batch) : 1;
    return expected / perCall + 2;
}

ListingWalk walkListing(c_NmContext& context, int32_t batch, size_t expected, bool stoppable) {
    ListingWalk walk;
    std::shared_ptr<c_NmBindingSeq> list;
    std::shared_ptr<c_NmBindingIterator> iterator;
    context.list(batch, list, iterator);
    appendBindings(walk.bindings, list.get());
    walk.batches.push_back(list ? list->Length() : 0);
    if (walk.batches.back() > batch) {
        walk.problem = "list(" + std::to_string(batch) + ") returned " +
                       std::to_string(walk.batches.back()) + " bindings";
    }
    if (!iterator) return walk;
    try {
        const size_t limit = walkCallLimit(expected, batch);
        bool ended = false;
        for (size_t call = 0; call < limit && walk.problem.empty(); ++call) {
            if (stoppable) stopIfInterrupted();
            std::shared_ptr<c_NmBindingSeq> next;
            const bool more = iterator->nextN(batch, next);
            const int32_t got = next ? next->Length() : 0;
            walk.batches.push_back(got);
            appendBindings(walk.bindings, next.get());
            if (got > batch) {
                walk.problem = "next_n(" + std::to_string(batch) + ") returned " +
                               std::to_string(got) + " bindings";
            } else if (!more || got == 0) {
                ended = true;
                break;
            }
        }
        if (!ended && walk.problem.empty()) {
            walk.problem = "the iterator had not ended after " + std::to_string(limit) +
                           " next_n(" + std::to_string(batch) + ") calls, " +
                           std::to_string(walk.bindings.size()) + " bindings";
        }
    } catch (...) {
        destroyAfterFailure(*iterator);
        throw;
    }
    // An iterator that has ended may be gone already: a server may let an
    // exhausted iterator go of its own accord.
    const auto gone = systemExceptionOf([&] { iterator->destroy(); });
    if (gone && !(walk.problem.empty() && gone->kind() == orb::SystemExceptionKind::OBJECT_NOT_EXIST)) {
        throw *gone;
    }
    return walk;
}

std::string listingMismatch(const std::vector<SeenBinding>& listed,
                            const std::map<std::string, int32_t>& expected) {
    std::map<std::string, size_t> times;
    std::map<std::string, int32_t> types;
    for (const SeenBinding& binding : listed) {
        const std::string key = stringified(binding.component);
        ++times[key];
        types[key] = binding.type;
    }
    std::vector<std::string> differences;
    for (const auto& [key, type] : expected) {
        const auto found = times.find(key);
        if (found == times.end()) {
            differences.push_back(key + " missing");
        } else if (found->second > 1) {
            differences.push_back(key + " listed " + std::to_string(found->second) + " times");
        } else if (types[key] != type) {
            differences.push_back(key + " of type " + std::to_string(types[key]) + ", not " +
                                  std::to_string(type));
        }
    }
    for (const auto& [key, count] : times) {
        if (!expected.count(key)) differences.push_back(key + " never bound");
    }
    if (differences.empty()) return {};
    std::string text = std::to_string(differences.size()) +
                       (differences.size() == 1 ? " difference: " : " differences: ");
    for (size_t i = 0; i < differences.size() && i < kShownDifferences; ++i) {
        text += (i > 0 ? ", " : "") + differences[i];
    }
    if (differences.size() > kShownDifferences) text += ", ...";
    return text;
}

}  // namespace quorvel::naming::check
