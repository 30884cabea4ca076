// The bounded sequence shared by Name, string sequence and BindingList.
// Traits give the element type, how one element is read and written, the
// error labels and the smallest wire size of one element.
#pragma once

#include <cstdint>
#include <span>

namespace quorvel::orb {
class OrbStream;
}  // namespace quorvel::orb

namespace quorvel::naming {

class NmDecodeArena;

template <class Traits>
class c_NmSequence {
public:
    using Element = typename Traits::Element;

    c_NmSequence() noexcept {}
    c_NmSequence(const c_NmSequence& other);
    c_NmSequence(c_NmSequence&& other) noexcept;
    c_NmSequence& operator=(c_NmSequence other) noexcept;
    ~c_NmSequence() { releaseSlots(); }

    int32_t Length() const { return static_cast<int32_t>(length_); }
    // Grows the storage when needed; 0 or less releases every element.
    void Length(int32_t newLen);
    // 0 or less: unbounded. Set only by readMe and writeMe.
    int32_t Boundary() const { return bound_; }
    // Number of slots; every index below it reaches a slot.
    int32_t Capacity() const { return length_ == 0 ? 0 : onArray_ ? array_.capacity : 1; }

    // Indexes are checked against the capacity, not the length.
    Element Item(int32_t index) const;
    void Item(int32_t index, Element item);

    // Copies element i to arr[i]; returns the length.
    int32_t getItems(std::span<Element> arr) const;
    // Assigns the length, then copies arr[i] to element i.
    void setItems(std::span<const Element> arr, int32_t newLen);

    // Replaces the whole content by a sequence read from in; maxLen becomes
    // the bound.
    void readMe(orb::OrbStream& in, int32_t maxLen);
    // The same, taking the new elements from arena, which the caller shares
    // between the sequences of one reply.
    void readMe(orb::OrbStream& in, int32_t maxLen, NmDecodeArena& arena);
    // maxLen becomes the bound; a longer sequence raises before writing.
    void writeMe(orb::OrbStream& out, int32_t maxLen);

private:
    struct Array {
        Element* items;
        int32_t capacity;
    };

    void assignLength(int32_t newLen);
    void checkIndex(int32_t index) const;

    // Storage exists exactly while the length is above 0: one slot held
    // inline (most names have one component), or an array once a length
    // above 1 was asked for.
    Element& slot(int32_t i) { return onArray_ ? array_.items[i] : one_; }
    const Element& slot(int32_t i) const { return onArray_ ? array_.items[i] : one_; }
    // New storage of capacity empty slots, the current elements moved
    // into the first ones when keep; unchanged if that fails.
    void rebuildSlots(int32_t capacity, int32_t newLen, bool keep);
    void releaseSlots() noexcept;
    // Fresh storage of exactly length slots, whatever there was; as a
    // length assignment, a failure is reported under its label.
    void freshSlots(int32_t length);
    // Moves from's content here, where there is no storage, leaving from empty.
    void take(c_NmSequence& from) noexcept;

    // 24 octets for a Name: the bulk of a decoded binding list is names.
    int32_t bound_ = 0;
    uint32_t length_ : 31 = 0;
    uint32_t onArray_ : 1 = 0;
    union {
        Element one_;
        Array array_;
    };
};

}  // namespace quorvel::naming
