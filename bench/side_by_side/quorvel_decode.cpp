// Kept to one small file: it reaches into the ORB's reply path, which
// changes more often than the proxies.
#include "bench/side_by_side/quorvel_decode.hpp"

#include "naming/proxies/m_nm_binding_iterator.hpp"
#include "naming/proxies/nm_binding_iterator.hpp"
#include "naming/types/nm_binding_seq.hpp"
#include "orb/cdr/orb_stream.hpp"
#include "orb/giop/giop_message.hpp"
#include "orb/transport/giop_assembler.hpp"

#include <memory>
#include <stdexcept>

namespace quorvel::bench {

int32_t quorvelDecodeListReply(std::span<const uint8_t> wire, size_t largestMessage) {
    orb::GiopAssembler assembler(largestMessage, "captured reply");
    size_t at = 0;
    while (!assembler.done() && at < wire.size()) {
        at += assembler.feed(wire.data() + at, wire.size() - at);
    }
    if (!assembler.done()) throw std::runtime_error("Quorvel decode: the reply is incomplete");
    orb::ReceivedMessage message = assembler.take();
    const uint8_t minor = message.header.minor;
    orb::OrbStream in = std::move(message).stream();
    const orb::giop::ReplyHeader header = orb::giop::readReplyHeader(in, minor);
    if (header.status != orb::giop::kNoException) {
        throw std::runtime_error("Quorvel decode: the reply is not NO_EXCEPTION");
    }
    auto bl = std::make_shared<naming::c_NmBindingSeq>();
    bl->readMe(in, 0);
    auto bi = naming::m_NmBindingIterator::narrow(in.readObject());
    return bl->Length();
}

}  // namespace quorvel::bench
