#include "octet_feed.hpp"

#include "fuzz_support.hpp"
#include "orb_system_exception.hpp"

#include <algorithm>

namespace fuzz {

ReceivedMessage OctetFeed::receive() {
    GiopAssembler assembler(maxMessageSize_, "the fuzzed peer");
    while (!assembler.done()) {
        if (pos_ == size_) {
            throwSystemException(SystemExceptionKind::COMM_FAILURE, OrbMinor::kConnectionLost,
                                 CompletionStatus::Maybe, "the peer closed the connection");
        }
        const size_t offered = chunk_ == 0 ? size_ - pos_ : std::min(chunk_, size_ - pos_);
        const size_t taken = assembler.feed(data_ + pos_, offered);
        check(taken <= offered, "the assembler took more octets than it was given");
        check(taken == offered || assembler.done(),
              "the assembler left octets of a message it has not finished");
        pos_ += taken;
    }
    return assembler.take();
}

}  // namespace fuzz
