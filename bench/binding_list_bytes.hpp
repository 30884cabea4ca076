// The BindingList both benchmarks decode: n bindings of one name component
// each, as a name server sends a large listing.
#pragma once

#include "orb/cdr/orb_stream.hpp"

#include <string>

namespace quorvel::bench {

inline void writeBindingList(orb::OrbStream& out, int n) {
    out.writeULong(n);
    for (int i = 0; i < n; ++i) {
        out.writeULong(1);
        out.writeString("binding-" + std::to_string(i));
        out.writeString("kind");
        out.writeULong(i % 2);
    }
}

}  // namespace quorvel::bench
