// Quorvel's decoding of a list reply held in memory, as its client path
// does it once the octets have arrived: reassembly, reply header, the
// BindingList and the iterator's reference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace quorvel::bench {

// wire: the Reply message and its Fragments as they came. Returns the
// number of bindings. Raises what Quorvel raises for a reply it refuses.
int32_t quorvelDecodeListReply(std::span<const uint8_t> wire, size_t largestMessage);

}  // namespace quorvel::bench
