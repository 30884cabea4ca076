// CDR streams: primitives, strings, octet sequences, encapsulations and the
// alignment bookkeeping that lets a written body move to another origin.
// readObject and writeObject live with the object references.
#include "orb/cdr/orb_stream.hpp"

#include "orb/base/orb_system_exception.hpp"
#include "orb/cdr/orb_codeset.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>

namespace quorvel::orb {

namespace {

constexpr bool kHostLittleEndian = std::endian::native == std::endian::little;

// An octet sequence of kLetGoAfter or more is read apart from the
// stream's octets (readLongRun).

// Octets of padding from offset to the next multiple of n. n is a power of
// two, so the unsigned wrap of a "negative" offset still gives the right
// remainder.
size_t paddingFor(size_t offset, size_t n) { return (n - offset % n) % n; }

void checkAlignment(size_t n) {
    if (n != 1 && n != 2 && n != 4 && n != 8) {
        throwSystemException(SystemExceptionKind::INTERNAL, 0, CompletionStatus::No,
                             "align: alignment " + std::to_string(n) + " is not 1, 2, 4 or 8");
    }
}

[[noreturn]] void lengthPastData(const char* what, uint64_t length, size_t left) {
    throwSystemException(SystemExceptionKind::MARSHAL, OrbMinor::kBadLengthOnWire,
                         CompletionStatus::Yes,
                         std::string(what) + ": length " + std::to_string(length) +
                             " on the wire, " + std::to_string(left) + " octets left");
}

uint32_t checkedLength(size_t size, const char* what) {
    if (size > std::numeric_limits<uint32_t>::max() - 1) {
        throwSystemException(SystemExceptionKind::IMP_LIMIT, 0, CompletionStatus::No,
                             std::string(what) + ": " + std::to_string(size) +
                                 " octets do not fit a CDR length");
    }
    return static_cast<uint32_t>(size);
}

template <typename T>
T byteSwapped(T value) {
    using U = std::make_unsigned_t<T>;
    U bits;
    std::memcpy(&bits, &value, sizeof bits);
    U swapped = 0;
    for (size_t i = 0; i < sizeof(U); ++i) {
        swapped = static_cast<U>((swapped << 8) | (bits & 0xFFu));
        bits = static_cast<U>(bits >> 8);
    }
    T result;
    std::memcpy(&result, &swapped, sizeof result);
    return result;
}

}  // namespace

OrbStream::OrbStream(std::shared_ptr<OrbCore> core, size_t origin)
    : core_(std::move(core)), origin_(origin), littleEndian_(kHostLittleEndian) {}

OrbStream::OrbStream(std::vector<uint8_t> bytes, bool littleEndian, size_t start,
                     std::shared_ptr<OrbCore> core)
    : core_(std::move(core)),
      bytes_(std::move(bytes)),
      pos_(start),
      littleEndian_(littleEndian),
      reading_(true) {}

OrbStream OrbStream::encapsulation(std::shared_ptr<OrbCore> core) {
    return encapsulation(std::move(core), kHostLittleEndian);
}

OrbStream OrbStream::encapsulation(std::shared_ptr<OrbCore> core, bool littleEndian) {
    OrbStream stream(std::move(core), 0);
    stream.littleEndian_ = littleEndian;
    stream.writeOctet(littleEndian ? 1 : 0);
    return stream;
}

void OrbStream::checkDeadline() const {
    constexpr uint32_t kReadsPerCheck = 256;
    if (++readsSinceDeadlineCheck_ < kReadsPerCheck) return;
    readsSinceDeadlineCheck_ = 0;
    if (deadline_.expired()) deadline_.raisePassed("decoding the reply", CompletionStatus::Yes);
}

std::vector<uint8_t>& OrbStreamSource::bytesOf(OrbStream& stream) { return stream.bytes_; }
size_t OrbStreamSource::droppedOf(const OrbStream& stream) { return stream.dropped_; }

// A stream with a source is never a const object: only its copies are
// made from a const reference.
OrbStreamCopyGuard::OrbStreamCopyGuard(const OrbStreamCopyGuard& other) {
    const_cast<OrbStream&>(static_cast<const OrbStream&>(other)).receiveAll();
}

OrbStreamCopyGuard& OrbStreamCopyGuard::operator=(const OrbStreamCopyGuard& other) {
    const_cast<OrbStream&>(static_cast<const OrbStream&>(other)).receiveAll();
    return *this;
}

void OrbStream::dropRead() {
    // Octets read of a reply still arriving are let go once there are many,
    // so that a large reply is not held whole. A few before the position
    // stay: an item that fails steps back to its start, at most the length
    // and padding before. Positions stay absolute.
    constexpr size_t kKept = 16;
    const size_t read = pos_ - dropped_;
    if (pos_ < dropped_ || read < kLetGoAfter + kKept) return;
    const size_t drop = std::min(read - kKept, bytes_.size());
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(drop));
    dropped_ += drop;
}

bool OrbStream::fill(size_t count) {
    if (count > mostRemaining()) return false;  // would not fit under the cap
    if (source_.source) dropRead();
    while (remaining() < count && source_.source) {
        if (!source_.source->pull(*this)) source_.source.reset();
    }
    return remaining() >= count;
}

bool OrbStream::hasAtLeast(size_t n) { return fill(n); }

void OrbStream::receiveAll() {
    while (source_.source) {
        if (!source_.source->pull(*this)) source_.source.reset();
    }
}

void OrbStream::need(size_t count, const char* what) {
    if (deadline_.bounded()) checkDeadline();
    if (count > remaining() && !fill(count)) {
        const size_t left = remaining();
        throwSystemException(SystemExceptionKind::MARSHAL, OrbMinor::kTruncated,
                             CompletionStatus::Yes,
                             std::string(what) + ": " + std::to_string(count) + " octets wanted, " +
                                 std::to_string(left) + " left");
    }
}

size_t OrbStream::alignmentBaseAt(size_t position) const {
    // The cursor follows the read position, which moves forward but for a
    // failed item stepping back, so each lookup costs O(1) amortised.
    if (segments_.empty()) return 0;
    size_t i = segmentCursor_;
    while (i + 1 < segments_.size() && segments_[i + 1].start <= position) ++i;
    while (i > 0 && segments_[i].start > position) --i;
    segmentCursor_ = i;
    return segments_[i].start <= position ? segments_[i].base : 0;
}

void OrbStream::addAlignmentSegment(size_t start, size_t base) {
    const auto at = std::upper_bound(segments_.begin(), segments_.end(), start,
                                     [](size_t value, const Segment& segment) {
                                         return value < segment.start;
                                     });
    // Appending, as a reply that arrives does, keeps the cursor.
    if (static_cast<size_t>(at - segments_.begin()) <= segmentCursor_) segmentCursor_ = 0;
    segments_.insert(at, Segment{start, base});
}

void OrbStream::align(size_t n) {
    checkAlignment(n);
    if (reading_) {
        const size_t padding = paddingFor(pos_ - alignmentBaseAt(pos_), n);
        need(padding, "align");
        pos_ += padding;
        return;
    }
    const size_t padding = paddingFor(origin_ + bytes_.size(), n);
    if (n > 1) {
        if (marks_.empty()) marks_.reserve(16);  // a body has a few; one allocation
        marks_.push_back(AlignMark{bytes_.size(), padding, n});
    }
    bytes_.insert(bytes_.end(), padding, 0);
    pos_ = bytes_.size();
}

template <typename T>
T OrbStream::readRaw(const char* what) {
    // Padding and value are checked together, so that a failure leaves the
    // position where it was.
    const size_t padding = sizeof(T) > 1 ? paddingFor(pos_ - alignmentBaseAt(pos_), sizeof(T)) : 0;
    need(padding + sizeof(T), what);
    pos_ += padding;
    T value;
    std::memcpy(&value, at(pos_), sizeof value);
    pos_ += sizeof value;
    if constexpr (sizeof(T) > 1) {
        if (littleEndian_ != kHostLittleEndian) {
            value = byteSwapped(value);
        }
    }
    return value;
}

template <typename T>
void OrbStream::writeRaw(T value) {
    if constexpr (sizeof(T) > 1) {
        align(sizeof(T));
        if (littleEndian_ != kHostLittleEndian) {
            value = byteSwapped(value);
        }
    }
    const size_t at = bytes_.size();
    bytes_.resize(at + sizeof value);
    std::memcpy(bytes_.data() + at, &value, sizeof value);
    pos_ = bytes_.size();
}

bool OrbStream::readBoolean() { return readRaw<uint8_t>("readBoolean") != 0; }

uint8_t OrbStream::readOctet() { return readRaw<uint8_t>("readOctet"); }

int16_t OrbStream::readShort() { return readRaw<int16_t>("readShort"); }

uint16_t OrbStream::readUShort() { return readRaw<uint16_t>("readUShort"); }

int32_t OrbStream::readLong() { return readRaw<int32_t>("readLong"); }

int32_t OrbStream::readULong() { return static_cast<int32_t>(readRaw<uint32_t>("readULong")); }

uint32_t OrbStream::readUInt32() { return readRaw<uint32_t>("readUInt32"); }

int64_t OrbStream::readLongLong() { return readRaw<int64_t>("readLongLong"); }

uint64_t OrbStream::readULongLong() { return readRaw<uint64_t>("readULongLong"); }

std::string OrbStream::readString() {
    const size_t start = pos_;
    const uint32_t length = readRaw<uint32_t>("readString");
    if (length == 0) {
        pos_ = start;
        throwSystemException(SystemExceptionKind::MARSHAL, OrbMinor::kNoTerminator,
                             CompletionStatus::Yes, "readString: length 0, no terminating zero");
    }
    if (!fill(length)) {
        const size_t left = remaining();
        pos_ = start;
        lengthPastData("readString", length, left);
    }
    if (*at(pos_ + length - 1) != 0) {
        pos_ = start;
        throwSystemException(SystemExceptionKind::MARSHAL, OrbMinor::kNoTerminator,
                             CompletionStatus::Yes,
                             "readString: the " + std::to_string(length) +
                                 " octets do not end with a zero");
    }
    const auto* chars = reinterpret_cast<const char*>(at(pos_));
    std::string text = decodeChars(chars, length - 1, codeSet_);
    pos_ += length;
    return text;
}

std::vector<uint8_t> OrbStream::readOctets(size_t count) {
    need(count, "readOctets");
    const uint8_t* first = at(pos_);
    std::vector<uint8_t> octets(first, first + count);
    pos_ += count;
    return octets;
}

std::vector<uint8_t> OrbStream::readOctetSeq() {
    const size_t start = pos_;
    const uint32_t length = readRaw<uint32_t>("readOctetSeq");
    if (length >= kLetGoAfter && length <= mostRemaining()) return readLongRun(length);
    if (!fill(length)) {
        const size_t left = remaining();
        pos_ = start;
        lengthPastData("readOctetSeq", length, left);
    }
    return readOctets(length);
}

std::vector<uint8_t> OrbStream::readLongRun(size_t length) {
    // A copy of a long run while the stream still holds it would cost the
    // run twice. When the run is most of what the stream holds, the stream
    // gives its buffer up to the run and keeps only what follows; else the
    // octets there are copied.
    std::vector<uint8_t> run;
    const size_t offset = pos_ - dropped_;
    const size_t here = std::min(remaining(), length);
    if (here > 0 && here >= bytes_.size() - here) {
        std::vector<uint8_t> rest(bytes_.begin() + static_cast<std::ptrdiff_t>(offset + here),
                                  bytes_.end());
        run = std::move(bytes_);
        std::memmove(run.data(), run.data() + offset, here);
        run.resize(here);
        bytes_ = std::move(rest);
        dropped_ = pos_ + here;
    } else {
        run.reserve(length);
        run.insert(run.end(), at(pos_), at(pos_) + here);
    }
    pos_ += here;
    // The rest of a reply still arriving, as it comes: the octets copied
    // are let go, so the stream holds only what has come and is not read.
    run.reserve(length);
    while (run.size() < length) {
        dropRead();
        if (remaining() == 0) {
            if (!source_.source) lengthPastData("readOctetSeq", length, run.size());
            if (!source_.source->pull(*this)) source_.source.reset();
            continue;
        }
        const size_t n = std::min(remaining(), length - run.size());
        run.insert(run.end(), at(pos_), at(pos_) + n);
        pos_ += n;
    }
    return run;
}

OrbStream OrbStream::readEncapsulation() {
    const size_t start = pos_;
    const uint32_t length = readRaw<uint32_t>("readEncapsulation");
    if (!fill(length)) {
        const size_t left = remaining();
        pos_ = start;
        lengthPastData("readEncapsulation", length, left);
    }
    if (length == 0) {
        pos_ = start;
        throwSystemException(SystemExceptionKind::MARSHAL, OrbMinor::kBadLengthOnWire,
                             CompletionStatus::Yes,
                             "readEncapsulation: empty encapsulation, no byte order");
    }
    const uint8_t order = *at(pos_);
    if (order > 1) {
        pos_ = start;
        throwSystemException(SystemExceptionKind::MARSHAL, 0, CompletionStatus::Yes,
                             "readEncapsulation: byte order octet " + std::to_string(order) +
                                 " is neither 0 nor 1");
    }
    OrbStream inner(readOctets(length), order == 1, 1, core_);
    inner.codeSet_ = codeSet_;
    return inner;
}

void OrbStream::writeBoolean(bool value) { writeRaw<uint8_t>(value ? 1 : 0); }

void OrbStream::writeOctet(uint8_t value) { writeRaw<uint8_t>(value); }

void OrbStream::writeShort(int16_t value) { writeRaw<int16_t>(value); }

void OrbStream::writeUShort(uint16_t value) { writeRaw<uint16_t>(value); }

void OrbStream::writeLong(int32_t value) { writeRaw<int32_t>(value); }

void OrbStream::writeULong(int32_t value) { writeRaw<uint32_t>(static_cast<uint32_t>(value)); }

void OrbStream::writeUInt32(uint32_t value) { writeRaw<uint32_t>(value); }

void OrbStream::writeLongLong(int64_t value) { writeRaw<int64_t>(value); }

void OrbStream::writeULongLong(uint64_t value) { writeRaw<uint64_t>(value); }

void OrbStream::writeString(const std::string& utf8) {
    // US-ASCII is the same in every code set: written as it is. Other text
    // is converted first: a text that the code set cannot hold writes
    // nothing.
    const bool ascii = isAscii(utf8);
    const std::string converted = ascii ? std::string() : encodeChars(utf8, codeSet_);
    const std::string& wire = ascii ? utf8 : converted;
    const uint32_t length = checkedLength(wire.size() + 1, "writeString");
    writeUInt32(length);
    writeOctets(reinterpret_cast<const uint8_t*>(wire.data()), wire.size());
    writeOctet(0);
    if (!ascii) wroteNonAscii_ = true;
}

void OrbStream::writeOctets(const uint8_t* data, size_t count) {
    if (count > 0) {
        bytes_.insert(bytes_.end(), data, data + count);
    }
    pos_ = bytes_.size();
}

void OrbStream::writeOctetSeq(const std::vector<uint8_t>& data) {
    writeUInt32(checkedLength(data.size(), "writeOctetSeq"));
    writeOctets(data.data(), data.size());
}

void OrbStream::writeEncapsulation(const OrbStream& enc) {
    const std::vector<uint8_t>& octets = enc.bytes();
    writeUInt32(checkedLength(octets.size(), "writeEncapsulation"));
    writeOctets(octets.data(), octets.size());
    if (enc.wroteNonAscii_) {
        wroteNonAscii_ = true;
    }
}

void OrbStream::checkCount(uint32_t count, size_t minBytesEach) {
    // count * minBytesEach > what may still be read, without the product.
    const size_t most = mostRemaining();
    const bool tooMany = count > static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
    const bool fits = !tooMany && (minBytesEach == 0 || count <= most / minBytesEach);
    if (!fits || !fill(count * minBytesEach)) {
        const size_t left = fits ? remaining() : most;
        throwSystemException(SystemExceptionKind::MARSHAL, OrbMinor::kBadLengthOnWire,
                             CompletionStatus::Yes,
                             "checkCount: a count of " + std::to_string(count) +
                                 " elements of at least " + std::to_string(minBytesEach) +
                                 " octets each, " + std::to_string(left) + " octets left");
    }
}

std::vector<uint8_t> OrbStream::bytesAlignedAt(size_t newOrigin) const {
    if ((newOrigin - origin_) % 8 == 0) {
        return bytes_;
    }
    std::vector<uint8_t> moved;
    moved.reserve(bytes_.size() + 8);
    size_t from = 0;
    for (const AlignMark& mark : marks_) {
        moved.insert(moved.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(from),
                     bytes_.begin() + static_cast<std::ptrdiff_t>(mark.position));
        moved.insert(moved.end(), paddingFor(newOrigin + moved.size(), mark.alignment), 0);
        from = mark.position + mark.padding;
    }
    moved.insert(moved.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(from), bytes_.end());
    return moved;
}

}  // namespace quorvel::orb
