#include "naming/proxies/nm_listing_drain.hpp"

#include "naming/proxies/nm_binding_iterator.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/types/nm_binding_seq.hpp"
#include "orb/base/orb_globals.hpp"
#include "orb/base/orb_system_exception.hpp"

#include <exception>
#include <memory>

namespace quorvel::naming {

namespace {

size_t lengthOf(const std::shared_ptr<c_NmBindingSeq>& batch) {
    return batch ? static_cast<size_t>(batch->Length()) : 0;
}

void destroyEnded(c_NmBindingIterator& iterator, bool mayBeGone) {
    try {
        iterator.destroy();
    } catch (const orb::OrbSystemException& e) {
        if (!mayBeGone || e.kind() != orb::SystemExceptionKind::OBJECT_NOT_EXIST) throw;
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

void destroyAfterFailure(c_NmBindingIterator& iterator) {
    try {
        iterator.destroy();
    } catch (const std::exception& e) {
        orb::OrbGlobals::instance().log().line(std::string("list: iterator not destroyed: ") +
                                               e.what());
    } catch (...) {
        orb::OrbGlobals::instance().log().line("list: iterator not destroyed");
    }
}

ListingEnd drainListing(c_NmContext& context, const ListingDrain& drain,
                        const ListingBatch& onBatch) {
    ListingEnd end;
    std::shared_ptr<c_NmBindingSeq> batch;
    std::shared_ptr<c_NmBindingIterator> iterator;
    context.list(drain.howMany, batch, iterator);
    end.read = lengthOf(batch);
    const bool goOn = onBatch(batch.get(), !iterator);
    if (!iterator) {
        end.ended = goOn;
        return end;
    }
    try {
        while (goOn) {
            if (end.read > drain.limit) {
                end.pastLimit = true;
                if (drain.pastLimit == PastLimit::Fail) raiseTooManyBindings("", drain.limit);
                break;
            }
            const bool more = iterator->nextN(drain.howMany, batch);
            const size_t got = lengthOf(batch);
            end.read += got;
            const bool last = !more || got == 0;
            if (!onBatch(batch.get(), last)) break;
            if (last) {
                end.ended = true;
                break;
            }
        }
    } catch (...) {
        destroyAfterFailure(*iterator);
        throw;
    }
    destroyEnded(*iterator, drain.goneWhenEnded && end.ended);
    return end;
}

}  // namespace quorvel::naming
