// How one slot of a sequence is read, written and checked: shared objects
// for the object sequences, values for the string sequence.
#pragma once

#include "orb/base/orb_system_exception.hpp"
#include "orb/cdr/orb_stream.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace quorvel::naming {

class NmDecodeArena;

// A sequence's traits add readInto(slot, in, arena, left), which puts a new
// element from arena in the slot before it reads itself, so that a failure
// leaves the partly read element there.
template <class T>
struct NmObjectSlots {
    using Element = std::shared_ptr<T>;

    static void writeFrom(const Element& slot, orb::OrbStream& out) { slot->writeMe(out); }
    static void checkPresent(const Element& slot, int32_t index) {
        if (!slot) {
            throwSystemException(orb::SystemExceptionKind::BAD_PARAM, 0, orb::CompletionStatus::No,
                                 "no element at index " + std::to_string(index));
        }
    }
};

struct NmStringSlots {
    using Element = std::string;

    static void readInto(Element& slot, orb::OrbStream& in, NmDecodeArena&, size_t) {
        slot = in.readString();
    }
    static void writeFrom(const Element& slot, orb::OrbStream& out) { out.writeString(slot); }
    static void checkPresent(const Element&, int32_t) {}
};

}  // namespace quorvel::naming
