// Where the objects of one decoded reply come from. Each kind is made in
// chunks of up to kChunk objects, one allocation each, and handed out as
// shared pointers that share their chunk's ownership: a list of n
// bindings costs about 3n/kChunk allocations instead of 4n. A chunk is
// freed when the last of its objects is: an object kept after its reply
// keeps its chunk's other objects (and what they own) alive with it.
#pragma once

#include "naming/types/nm_binding.hpp"
#include "naming/types/nm_name_component.hpp"
#include "naming/types/nm_name_component_seq.hpp"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>

namespace quorvel::naming {

template <class T>
class NmChunkPool {
public:
    static constexpr size_t kChunk = 256;

    // A new object; a new chunk, when one is needed, holds wanted objects
    // (at least 1, at most kChunk).
    std::shared_ptr<T> take(size_t wanted) {
        if (next_ == size_) {
            size_ = std::clamp<size_t>(wanted, 1, kChunk);
            chunk_ = std::make_shared<T[]>(size_);
            next_ = 0;
        }
        T* object = &chunk_[next_++];
        // The last object takes the pool's share of the chunk with it.
        if (next_ == size_) return std::shared_ptr<T>(std::move(chunk_), object);
        return std::shared_ptr<T>(chunk_, object);
    }

private:
    std::shared_ptr<T[]> chunk_;
    size_t next_ = 0;
    size_t size_ = 0;
};

class NmDecodeArena {
public:
    // left: the objects of that kind the caller still reads, this one
    // included; chunks are sized by it.
    std::shared_ptr<c_NmBinding> binding(size_t left) {
        bindingsAfter_ = left - 1;
        return bindings_.take(left);
    }
    // Names and their components are sized for the bindings still to come
    // as well, which mostly have one component each.
    std::shared_ptr<c_NmNameComponentSeq> name() { return names_.take(1 + bindingsAfter_); }
    std::shared_ptr<c_NmNameComponent> component(size_t left) {
        return components_.take(left + bindingsAfter_);
    }

private:
    size_t bindingsAfter_ = 0;
    NmChunkPool<c_NmBinding> bindings_;
    NmChunkPool<c_NmNameComponentSeq> names_;
    NmChunkPool<c_NmNameComponent> components_;
};

}  // namespace quorvel::naming
