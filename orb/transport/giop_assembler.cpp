// The message assembler: a small state machine over header, fragment
// request id and data, fed any number of octets at a time. Fragment data
// is appended where it belongs, so reassembly costs one copy of each octet
// and one entry per change of alignment, never a scan.
#include "orb/transport/giop_assembler.hpp"

#include "orb/base/orb_system_exception.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace quorvel::orb {

namespace {

constexpr bool kHostLittleEndian = std::endian::native == std::endian::little;

// A 32-bit value of the message at octets, in its byte order.
uint32_t wireUInt32(const uint8_t* octets, bool littleEndian) {
    uint32_t value = 0;
    std::memcpy(&value, octets, sizeof value);
    return littleEndian == kHostLittleEndian ? value : __builtin_bswap32(value);
}

// A Reply or LocateReply whose fragments follow.
bool opensFragmentedReply(const giop::MessageHeader& header) {
    return header.moreFragments() &&
           (header.type == giop::kReply || header.type == giop::kLocateReply);
}

}  // namespace

OrbStream ReceivedMessage::stream() && {
    OrbStream in(std::move(bytes), header.littleEndian(), giop::kHeaderSize);
    for (const auto& [start, base] : segments) in.addAlignmentSegment(start, base);
    std::vector<std::pair<size_t, size_t>>().swap(segments);  // the stream has its own copy
    return in;
}

uint32_t ReceivedMessage::leadingRequestId() const {
    if (bytes.size() < giop::kHeaderSize + 4) {
        throwSystemException(SystemExceptionKind::MARSHAL, OrbMinor::kTruncated,
                             CompletionStatus::Maybe,
                             "a GIOP 1.2 message of " + std::to_string(bytes.size()) +
                                 " octets is too short for its request id");
    }
    return wireUInt32(bytes.data() + giop::kHeaderSize, header.littleEndian());
}

GiopAssembler::GiopAssembler(size_t maxMessageSize, std::string peer)
    : maxMessageSize_(maxMessageSize), peer_(std::move(peer)) {}

void GiopAssembler::fail(uint32_t minor, const std::string& what) const {
    throwSystemException(SystemExceptionKind::MARSHAL, minor, CompletionStatus::Maybe, what);
}

void GiopAssembler::charge(size_t octets) {
    cost_ += octets;
    if (cost_ > maxMessageSize_) {
        fail(OrbMinor::kMessageTooLarge,
             "a message from " + peer_ + " grew past the " + std::to_string(maxMessageSize_) +
                 " octets this ORB accepts (fragments counted with their headers)");
    }
}

size_t GiopAssembler::feed(const uint8_t* data, size_t size) {
    size_t taken = 0;
    while (taken < size && phase_ != Phase::Done) {
        const size_t left = size - taken;
        switch (phase_) {
        case Phase::Header: {
            if (moreFragments_ && headerGot_ == 0) {
                const size_t n = wholeFragments(data + taken, left);
                taken += n;
                if (n > 0) break;
            }
            if (headerGot_ == 0 && left >= giop::kHeaderSize) {
                // A whole header at hand, as usual: no copy.
                taken += giop::kHeaderSize;
                headerComplete(data + taken - giop::kHeaderSize);
                break;
            }
            const size_t n = std::min(left, giop::kHeaderSize - headerGot_);
            std::memcpy(header_.data() + headerGot_, data + taken, n);
            headerGot_ += n;
            taken += n;
            if (headerGot_ == giop::kHeaderSize) {
                headerGot_ = 0;
                headerComplete(header_.data());
            }
            break;
        }
        case Phase::FragmentId: {
            const uint8_t* id = data + taken;
            if (idGot_ == 0 && left >= id_.size()) {
                taken += id_.size();
            } else {
                const size_t n = std::min(left, id_.size() - idGot_);
                std::memcpy(id_.data() + idGot_, data + taken, n);
                idGot_ += n;
                taken += n;
                if (idGot_ < id_.size()) break;
                id = id_.data();
            }
            if (wireUInt32(id, current_.littleEndian()) != requestId_) {
                fail(0, "a fragment from " + peer_ + " belongs to another request");
            }
            startData(giop::kHeaderSize + id_.size());
            break;
        }
        case Phase::Data: {
            const size_t n = std::min(left, dataLeft_);
            std::vector<uint8_t>& bytes = out();
            bytes.insert(bytes.end(), data + taken, data + taken + n);
            dataLeft_ -= n;
            taken += n;
            if (dataLeft_ == 0) dataComplete();
            break;
        }
        case Phase::Done: break;
        }
    }
    return taken;
}

void GiopAssembler::headerComplete(const uint8_t* octets) {
    const giop::MessageHeader header = giop::parseHeader(octets, maxMessageSize_);
    if (moreFragments_) {
        fragmentHeader(header, octets);
        return;
    }
    startMessage(header, octets);
}

void GiopAssembler::startMessage(const giop::MessageHeader& header, const uint8_t* octets) {
    message_ = ReceivedMessage{};
    message_.header = header;
    cost_ = 0;
    charge(giop::kHeaderSize + header.size);
    // Room for what the header announces; when fragments follow, also for
    // what a reply decoded as it arrives holds at most besides (the read
    // octets it keeps, and as much again not read yet), never past the
    // cap. A fragmented reply decoded while it arrives thus stays in the
    // room it started with, and a small one reserves no more than it needs
    // (memory the allocator reuses, not a fresh mapping of the cap).
    const size_t announced = giop::kHeaderSize + header.size;
    message_.bytes.reserve(opensFragmentedReply(header)
                               ? std::min(maxMessageSize_, announced + 2 * OrbStream::kLetGoAfter)
                               : announced);
    message_.bytes.insert(message_.bytes.end(), octets, octets + giop::kHeaderSize);
    current_ = header;
    inFragment_ = false;
    moreFragments_ = false;
    alignmentBase_ = 0;
    dataLeft_ = header.size;
    phase_ = Phase::Data;
    if (dataLeft_ == 0) dataComplete();
}

void GiopAssembler::fragmentHeader(const giop::MessageHeader& header, const uint8_t* octets) {
    if (header.type != giop::kFragment) {
        if (header.type == giop::kCloseConnection || header.type == giop::kMessageError) {
            startMessage(header, octets);  // the peer gave up on the reply
            message_.interruptsReply = true;
            return;
        }
        fail(0, "a fragmented reply from " + peer_ + " was interrupted by a message of type " +
                    std::to_string(header.type));
    }
    const giop::MessageHeader& reply = message_.header;
    if (header.minor != reply.minor || header.littleEndian() != reply.littleEndian()) {
        fail(0,
             "a fragment from " + peer_ + " does not match the version or byte order of its reply");
    }
    charge(giop::kHeaderSize + header.size + kFragmentOverhead);
    current_ = header;
    inFragment_ = true;
    if (header.minor >= 2) {
        if (header.size < id_.size()) {
            fail(OrbMinor::kTruncated, "a fragment from " + peer_ + " of " +
                                           std::to_string(header.size) +
                                           " octets is too short for its request id");
        }
        dataLeft_ = header.size - id_.size();
        idGot_ = 0;
        phase_ = Phase::FragmentId;
        return;
    }
    dataLeft_ = header.size;
    startData(giop::kHeaderSize);
}

void GiopAssembler::noteDataStart(size_t dataStart, size_t dataSize) {
    // Data in a fragment aligns relative to the fragment's own start; a new
    // segment is needed only when that differs from the alignment so far.
    const size_t at = out().size() + (sink_ != nullptr && inFragment_ ? sinkOffset_ : 0);
    const size_t base = at - dataStart;
    if (dataSize > 0 && (base - alignmentBase_) % 8 != 0) {
        message_.segments.emplace_back(at, base);
        alignmentBase_ = base;
    }
}

void GiopAssembler::startData(size_t dataStart) {
    noteDataStart(dataStart, dataLeft_);
    phase_ = Phase::Data;
    if (dataLeft_ == 0) dataComplete();
}

size_t GiopAssembler::wholeFragments(const uint8_t* data, size_t size) {
    // The common case of many small fragments, each whole in the buffer:
    // taken in one pass without the phases. Anything unusual (another
    // message type, a cut fragment, a header to refuse) is left to them.
    const giop::MessageHeader& reply = message_.header;
    const size_t idSize = reply.minor >= 2 ? id_.size() : 0;
    const uint8_t flagsWanted = reply.flags & giop::kFlagLittleEndian;
    size_t taken = 0;
    while (size - taken >= giop::kHeaderSize + idSize) {
        const uint8_t* octets = data + taken;
        if (std::memcmp(octets, "GIOP", 4) != 0 || octets[4] != 1 || octets[5] != reply.minor ||
            (octets[6] & giop::kFlagLittleEndian) != flagsWanted || octets[7] != giop::kFragment) {
            break;
        }
        const uint32_t fragmentSize = wireUInt32(octets + 8, reply.littleEndian());
        if (fragmentSize < idSize || size - taken - giop::kHeaderSize < fragmentSize ||
            (idSize > 0 &&
             wireUInt32(octets + giop::kHeaderSize, reply.littleEndian()) != requestId_)) {
            break;
        }
        charge(giop::kHeaderSize + fragmentSize + kFragmentOverhead);
        const size_t dataStart = giop::kHeaderSize + idSize;
        const size_t dataSize = fragmentSize - idSize;
        inFragment_ = true;
        noteDataStart(dataStart, dataSize);
        std::vector<uint8_t>& bytes = out();
        bytes.insert(bytes.end(), octets + dataStart, octets + dataStart + dataSize);
        taken += giop::kHeaderSize + fragmentSize;
        if ((octets[6] & giop::kFlagMoreFragments) == 0) {
            moreFragments_ = false;
            phase_ = Phase::Done;
            break;
        }
    }
    return taken;
}

void GiopAssembler::dataComplete() {
    const bool more = current_.moreFragments();
    if (!inFragment_) {
        if (opensFragmentedReply(current_)) {
            if (current_.minor >= 2) requestId_ = message_.leadingRequestId();
            moreFragments_ = true;
            headComplete_ = true;
            phase_ = Phase::Header;
            return;
        }
        headComplete_ = true;
        phase_ = Phase::Done;
        return;
    }
    moreFragments_ = more;
    phase_ = more ? Phase::Header : Phase::Done;
}

ReceivedMessage GiopAssembler::take() {
    if (phase_ != Phase::Done) {
        throwSystemException(SystemExceptionKind::INTERNAL, 0, CompletionStatus::Maybe,
                             "GiopAssembler::take: the message is not complete");
    }
    ReceivedMessage message = std::move(message_);
    message_ = ReceivedMessage{};
    phase_ = Phase::Header;
    inFragment_ = false;
    moreFragments_ = false;
    headComplete_ = false;
    headTaken_ = false;
    cost_ = 0;
    return message;
}

ReceivedMessage GiopAssembler::takeHead() {
    if (phase_ == Phase::Done) return take();
    if (!headReady()) {
        throwSystemException(SystemExceptionKind::INTERNAL, 0, CompletionStatus::Maybe,
                             "GiopAssembler::takeHead: the first message is not complete");
    }
    // The header stays: later fragments are checked against it.
    ReceivedMessage head;
    head.header = message_.header;
    head.bytes = std::move(message_.bytes);
    head.segments = std::move(message_.segments);
    message_.bytes = {};
    message_.segments = {};
    headTaken_ = true;
    return head;
}

size_t GiopAssembler::feedMore(std::vector<uint8_t>& bytes, size_t offset, const uint8_t* data,
                               size_t size) {
    sink_ = &bytes;
    sinkOffset_ = offset;
    struct Reset {
        std::vector<uint8_t>*& sink;
        ~Reset() { sink = nullptr; }
    } reset{sink_};
    return feed(data, size);
}

std::vector<std::pair<size_t, size_t>> GiopAssembler::takeSegments() {
    std::vector<std::pair<size_t, size_t>> segments;
    segments.swap(message_.segments);
    return segments;
}

}  // namespace quorvel::orb
