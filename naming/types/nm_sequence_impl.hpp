// Member definitions of c_NmSequence; included only by the files that
// instantiate it.
#pragma once

#include "naming/types/nm_decode_arena.hpp"
#include "naming/types/nm_sequence.hpp"
#include "orb/base/orb_globals.hpp"
#include "orb/cdr/orb_stream.hpp"

#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

namespace quorvel::naming {

namespace nm_sequence_detail {
inline std::string boundMessage(int64_t value, int32_t bound) {
    return std::to_string(value) + " > " + std::to_string(bound);
}
// The caller's array must have position i.
inline void checkPosition(int32_t i, size_t arraySize) {
    if (static_cast<size_t>(i) >= arraySize) {
        throw std::out_of_range("position " + std::to_string(i) + " of an array of " +
                                std::to_string(arraySize));
    }
}
}  // namespace nm_sequence_detail

template <class Traits>
c_NmSequence<Traits>::c_NmSequence(const c_NmSequence& other) : bound_(other.bound_) {
    const int32_t capacity = other.Capacity();
    if (capacity == 1) {
        new (&one_) Element(other.one_);
    } else if (capacity > 1) {
        auto copy = std::make_unique<Element[]>(static_cast<size_t>(capacity));
        for (int32_t i = 0; i < capacity; ++i) copy[i] = other.array_.items[i];
        new (&array_) Array{copy.release(), capacity};
        onArray_ = 1;
    }
    length_ = other.length_;
}

template <class Traits>
c_NmSequence<Traits>::c_NmSequence(c_NmSequence&& other) noexcept {
    take(other);
}

template <class Traits>
c_NmSequence<Traits>& c_NmSequence<Traits>::operator=(c_NmSequence other) noexcept {
    releaseSlots();
    take(other);
    return *this;
}

template <class Traits>
void c_NmSequence<Traits>::take(c_NmSequence& from) noexcept {
    const uint32_t length = from.length_;
    bound_ = from.bound_;
    if (length != 0 && from.onArray_) {
        new (&array_) Array(from.array_);
        onArray_ = 1;
        from.length_ = 0;  // the array is ours now
        from.onArray_ = 0;
    } else if (length != 0) {
        new (&one_) Element(std::move(from.one_));
    }
    length_ = length;
    from.releaseSlots();
}

template <class Traits>
void c_NmSequence<Traits>::rebuildSlots(int32_t capacity, int32_t newLen, bool keep) {
    if (capacity == 1) {
        // Storage only grows to two or more, so one slot is always new.
        releaseSlots();
        new (&one_) Element();
    } else {
        auto fresh = std::make_unique<Element[]>(static_cast<size_t>(capacity));
        if (keep) {
            for (int32_t i = 0; i < Capacity(); ++i) fresh[i] = std::move(slot(i));
        }
        releaseSlots();
        new (&array_) Array{fresh.release(), capacity};
        onArray_ = 1;
    }
    length_ = static_cast<uint32_t>(newLen);
}

template <class Traits>
void c_NmSequence<Traits>::releaseSlots() noexcept {
    if (length_ != 0 && onArray_) {
        delete[] array_.items;
    } else if (length_ != 0) {
        one_.~Element();
    }
    length_ = 0;
    onArray_ = 0;
}

template <class Traits>
void c_NmSequence<Traits>::freshSlots(int32_t length) {
    try {
        if (length == 0) {
            releaseSlots();
        } else {
            rebuildSlots(length, length, false);
        }
    } catch (...) {
        orb::OrbGlobals::instance().reraise(Traits::kLengthLabel, "");
    }
}

template <class Traits>
void c_NmSequence<Traits>::Length(int32_t newLen) {
    try {
        assignLength(newLen);
    } catch (...) {
        orb::OrbGlobals::instance().reraise(Traits::kLengthLabel, "");
    }
}

template <class Traits>
void c_NmSequence<Traits>::assignLength(int32_t newLen) {
    if (newLen <= 0) {
        releaseSlots();
        return;
    }
    if (bound_ > 0 && newLen > bound_) {
        orb::OrbGlobals& globals = orb::OrbGlobals::instance();
        globals.raiseBadLength(1, globals.minorBoundExceeded(),
                               nm_sequence_detail::boundMessage(newLen, bound_));
    }
    // The length changes only once the storage for it exists, so a failed
    // allocation leaves the sequence as it was.
    if (length_ == 0) {
        rebuildSlots(newLen, newLen, false);
    } else if (newLen > Capacity()) {
        int32_t target = static_cast<int32_t>((3 * static_cast<int64_t>(Capacity())) / 2);
        if (bound_ > 0 && target > bound_) {
            target = bound_;
        }
        if (newLen > target) {
            target = newLen;
        }
        rebuildSlots(target, newLen, true);
    } else {
        length_ = static_cast<uint32_t>(newLen);
    }
}

template <class Traits>
void c_NmSequence<Traits>::checkIndex(int32_t index) const {
    if (index < 0 || index >= Capacity()) {
        throw std::out_of_range("index " + std::to_string(index) + " of " +
                                std::to_string(Capacity()) + " slots");
    }
}

template <class Traits>
typename c_NmSequence<Traits>::Element c_NmSequence<Traits>::Item(int32_t index) const {
    try {
        checkIndex(index);
        return slot(index);
    } catch (...) {
        orb::OrbGlobals::instance().reraise(Traits::kItemGetLabel, "");
    }
}

template <class Traits>
void c_NmSequence<Traits>::Item(int32_t index, Element item) {
    try {
        checkIndex(index);
        slot(index) = std::move(item);
    } catch (...) {
        orb::OrbGlobals::instance().reraise(Traits::kItemSetLabel, "");
    }
}

template <class Traits>
int32_t c_NmSequence<Traits>::getItems(std::span<Element> arr) const {
    try {
        for (int32_t i = 0; i < Length(); ++i) {
            nm_sequence_detail::checkPosition(i, arr.size());
            arr[static_cast<size_t>(i)] = slot(i);
        }
        return Length();
    } catch (...) {
        orb::OrbGlobals::instance().reraise("getItems", "");
    }
}

template <class Traits>
void c_NmSequence<Traits>::setItems(std::span<const Element> arr, int32_t newLen) {
    try {
        Length(newLen);
        for (int32_t i = 0; i < Length(); ++i) {
            nm_sequence_detail::checkPosition(i, arr.size());
            slot(i) = arr[static_cast<size_t>(i)];
        }
    } catch (...) {
        orb::OrbGlobals::instance().reraise("setItems", "");
    }
}

template <class Traits>
void c_NmSequence<Traits>::readMe(orb::OrbStream& in, int32_t maxLen) {
    NmDecodeArena arena;
    readMe(in, maxLen, arena);
}

template <class Traits>
void c_NmSequence<Traits>::readMe(orb::OrbStream& in, int32_t maxLen, NmDecodeArena& arena) {
    try {
        bound_ = maxLen;
        // The count is unsigned on the wire; one past what a length can
        // hold cannot fit the stream either and is refused there.
        const uint32_t count = in.readUInt32();
        if (bound_ > 0 && count > static_cast<uint32_t>(bound_)) {
            orb::OrbGlobals& globals = orb::OrbGlobals::instance();
            globals.raiseBoundExceeded(1, globals.minorBoundExceeded(),
                                       nm_sequence_detail::boundMessage(count, bound_));
        }
        // A count that the rest of the stream cannot hold is refused before
        // storage for it is built.
        in.checkCount(count, Traits::kMinWireSize);
        const auto length = static_cast<int32_t>(count);
        freshSlots(length);
        for (int32_t i = 0; i < length; ++i) {
            Traits::readInto(slot(i), in, arena, static_cast<size_t>(length - i));
        }
    } catch (...) {
        orb::OrbGlobals::instance().reraise(Traits::kReadLabel, "");
    }
}

template <class Traits>
void c_NmSequence<Traits>::writeMe(orb::OrbStream& out, int32_t maxLen) {
    try {
        bound_ = maxLen;
        if (maxLen > 0 && Length() > maxLen) {
            orb::OrbGlobals& globals = orb::OrbGlobals::instance();
            globals.raiseBoundExceeded(1, globals.minorBoundExceeded(),
                                       nm_sequence_detail::boundMessage(Length(), maxLen));
        }
        // Every element must be there before anything is written.
        for (int32_t i = 0; i < Length(); ++i) {
            Traits::checkPresent(slot(i), i);
        }
        out.writeULong(Length());
        for (int32_t i = 0; i < Length(); ++i) {
            Traits::writeFrom(slot(i), out);
        }
    } catch (...) {
        orb::OrbGlobals::instance().reraise(Traits::kWriteLabel, "");
    }
}

}  // namespace quorvel::naming
