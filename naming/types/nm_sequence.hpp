// The bounded sequence shared by Name, string sequence and BindingList.
// Traits give the element type, how one element is read and written, the
// error labels and the smallest wire size of one element.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

class OrbStream;

template <class Traits>
class c_NmSequence {
public:
    using Element = typename Traits::Element;

    int32_t Length() const { return length_; }
    // Grows the storage when needed; 0 or less releases every element.
    void Length(int32_t newLen);
    // 0 or less: unbounded. Set only by readMe and writeMe.
    int32_t Boundary() const { return bound_; }
    // Number of slots; every index below it reaches a slot.
    int32_t Capacity() const { return static_cast<int32_t>(slots_.size()); }

    // Indexes are checked against the capacity, not the length.
    Element Item(int32_t index) const;
    void Item(int32_t index, Element item);

    // Copies element i to arr[i]; returns the length.
    int32_t getItems(std::span<Element> arr) const;
    // Assigns the length, then copies arr[i] to element i.
    void setItems(std::span<const Element> arr, int32_t newLen);

    // Replaces the whole content by a sequence read from in; maxLen becomes
    // the bound.
    void readMe(OrbStream& in, int32_t maxLen);
    // maxLen becomes the bound; a longer sequence raises before writing.
    void writeMe(OrbStream& out, int32_t maxLen);

private:
    void assignLength(int32_t newLen);
    void checkIndex(int32_t index) const;

    int32_t length_ = 0;
    int32_t bound_ = 0;
    std::vector<Element> slots_;
    // Cleared by readMe so that the next length assignment builds fresh
    // storage of exactly the received count.
    bool allocated_ = false;
};
