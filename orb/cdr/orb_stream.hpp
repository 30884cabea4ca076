// A CDR stream (the Common Data Representation of GIOP), one item per call.
// Alignment counts from the stream's origin, as GIOP requires; reading
// honours either byte order, writing uses the machine's own order.
#pragma once

#include "orb/base/orb_deadline.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::orb {

class cOrbObject;
class OrbCore;

class OrbStream;

// Where a reading stream gets more octets once it has read all it holds:
// the rest of a reply that is still arriving.
class OrbStreamSource {
public:
    virtual ~OrbStreamSource() = default;
    // Appends the next octets that came to the stream's bytes (and their
    // alignment through addAlignmentSegment); false once nothing more
    // will come. Raises what receiving raises.
    virtual bool pull(OrbStream& stream) = 0;
    // The most octets that may still come, for count checks.
    virtual size_t mostStillToCome() const = 0;

protected:
    // The stream's bytes and how many octets before them it has let go:
    // bytes[0] stands at that position.
    static std::vector<uint8_t>& bytesOf(OrbStream& stream);
    static size_t droppedOf(const OrbStream& stream);
};

// A copy of a stream whose octets are still arriving takes them all in
// first, so that it reads what the original would. As OrbStream's base it
// runs before the stream's members are copied.
class OrbStreamCopyGuard {
protected:
    OrbStreamCopyGuard() = default;
    OrbStreamCopyGuard(const OrbStreamCopyGuard& other);
    OrbStreamCopyGuard(OrbStreamCopyGuard&&) = default;
    OrbStreamCopyGuard& operator=(const OrbStreamCopyGuard& other);
    OrbStreamCopyGuard& operator=(OrbStreamCopyGuard&&) = default;
    ~OrbStreamCopyGuard() = default;
};

// Code sets for char data, by their OSF registry numbers.
enum class CharCodeSet : uint32_t { Latin1 = 0x00010001u, Utf8 = 0x05010001u };

class OrbStream : private OrbStreamCopyGuard {
public:
    // A stream reading a reply while it arrives lets the octets it has read
    // go once they pass this many, so that it holds about this much plus
    // what has come and is not read yet.
    static constexpr size_t kLetGoAfter = size_t{256} * 1024;

    // An empty stream for writing. origin is the offset in the enclosing
    // message at which byte 0 will stand, so that alignment is right there.
    explicit OrbStream(std::shared_ptr<OrbCore> core = nullptr, size_t origin = 0);

    // A stream for reading bytes, positioned at start. Alignment counts
    // from byte 0 of bytes.
    OrbStream(std::vector<uint8_t> bytes, bool littleEndian, size_t start = 0,
              std::shared_ptr<OrbCore> core = nullptr);

    // A writing stream for an encapsulation: its first octet, the byte
    // order, is already written and alignment counts from it.
    static OrbStream encapsulation(std::shared_ptr<OrbCore> core = nullptr);
    // The same in a chosen byte order, for octets that must not depend on
    // the host (a reference that is part of a program, say).
    static OrbStream encapsulation(std::shared_ptr<OrbCore> core, bool littleEndian);

    // Reading. Every failure (data ends early, a length beyond the data,
    // a string without its zero) raises MARSHAL; text that the code set
    // cannot hold raises DATA_CONVERSION.
    bool readBoolean();
    uint8_t readOctet();
    int16_t readShort();
    uint16_t readUShort();
    int32_t readLong();
    int32_t readULong();  // a CDR unsigned long, held as signed 32 bits
    uint32_t readUInt32();
    int64_t readLongLong();
    uint64_t readULongLong();
    std::string readString();  // as UTF-8
    std::vector<uint8_t> readOctets(size_t count);
    // A long sequence is not held twice: one that is most of the stream's
    // octets takes them over, and one of a reply still arriving is read as
    // its octets come, letting them go. Such a sequence whose reply ends
    // early leaves the position at the end of what came.
    std::vector<uint8_t> readOctetSeq();
    // An object reference; a nil reference reads as no object (nullptr).
    std::shared_ptr<cOrbObject> readObject();
    // Reads a length-prefixed encapsulation and gives a stream over it,
    // positioned behind its byte-order octet.
    OrbStream readEncapsulation();

    // Writing. Nothing of an item is written when it fails.
    void writeBoolean(bool value);
    void writeOctet(uint8_t value);
    void writeShort(int16_t value);
    void writeUShort(uint16_t value);
    void writeLong(int32_t value);
    void writeULong(int32_t value);  // the unsigned 32-bit equivalent goes out
    void writeUInt32(uint32_t value);
    void writeLongLong(int64_t value);
    void writeULongLong(uint64_t value);
    void writeString(const std::string& utf8);
    void writeOctets(const uint8_t* data, size_t count);
    void writeOctetSeq(const std::vector<uint8_t>& data);
    // No object (nullptr, or an object without a reference) is written as
    // a nil reference.
    void writeObject(const std::shared_ptr<cOrbObject>& object);
    // Writes enc (made with encapsulation()) as a length-prefixed octet run.
    void writeEncapsulation(const OrbStream& enc);

    // Raises MARSHAL, naming the count, when count elements of at least
    // minBytesEach octets cannot be present in the rest of the stream.
    // Counts on the wire are unsigned: 2^31 and above never fit. Of a
    // reply still arriving it waits until those octets have come, so that
    // what a count makes the caller allocate stays in proportion to octets
    // received, not to the message cap.
    void checkCount(uint32_t count, size_t minBytesEach);

    // Reading: true when n more octets are there or still come, which it
    // waits for.
    bool hasAtLeast(size_t n);
    // The octets that are there and that may still come.
    size_t mostRemaining() const {
        return remaining() + (source_.source ? source_.source->mostStillToCome() : 0);
    }
    // A reading stream whose octets are still arriving reads the rest from
    // source as it needs it; once the source ends, the stream lets it go.
    // Copying such a stream first takes in the rest.
    void setSource(std::unique_ptr<OrbStreamSource> source) { source_.source = std::move(source); }
    // Takes in every octet still to come.
    void receiveAll();

    // Moves to the next multiple of n (1, 2, 4 or 8) counted from the
    // origin; reading checks that the padding is present.
    void align(size_t n);

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    // Writing: room for size octets in all, so that they are not moved.
    void reserve(size_t size) { bytes_.reserve(size); }
    // The bytes, moved out; the stream is left empty.
    std::vector<uint8_t> takeBytes() && { return std::move(bytes_); }
    size_t position() const { return pos_; }
    size_t remaining() const { return received() > pos_ ? received() - pos_ : 0; }
    // Reading: the octets received, from byte 0 on. bytes() holds them all
    // but for a reply decoded while it arrived, and once a long octet
    // sequence took the stream's octets over: there, read octets are let
    // go and bytes() begins at or a little before the read position.
    size_t received() const { return dropped_ + bytes_.size(); }
    bool littleEndian() const { return littleEndian_; }
    size_t origin() const { return origin_; }

    // The written bytes as they would be with byte 0 at newOrigin instead
    // of at origin(): alignment padding is recomputed.
    std::vector<uint8_t> bytesAlignedAt(size_t newOrigin) const;

    // Reading a reassembled fragmented message: from position start on,
    // alignment counts from base instead of from byte 0. Appending in
    // increasing start is O(1); lookups follow the read position.
    void addAlignmentSegment(size_t start, size_t base);

    // Code set of char data; ISO-8859-1 unless set otherwise.
    void setCharCodeSet(CharCodeSet codeSet) { codeSet_ = codeSet; }
    CharCodeSet charCodeSet() const { return codeSet_; }

    // True once a string with a character outside US-ASCII was written.
    bool wroteNonAscii() const { return wroteNonAscii_; }

    // Reading a reply under its call's deadline: once that has passed, a
    // read raises TIMEOUT. Looked at every few reads, so it costs little.
    void setDeadline(Deadline deadline) { deadline_ = std::move(deadline); }

    // The ORB that object references read from this stream belong to.
    const std::shared_ptr<OrbCore>& core() const { return core_; }
    void setCore(std::shared_ptr<OrbCore> core) { core_ = std::move(core); }

private:
    struct AlignMark {
        size_t position;  // where the padding starts
        size_t padding;   // octets of padding written
        size_t alignment;
    };
    struct Segment {
        size_t start;
        size_t base;
    };

    friend class OrbStreamSource;
    friend class OrbStreamCopyGuard;
    // Owns the source; a copy starts without one (the original's has
    // ended by then, see OrbStreamCopyGuard).
    struct SourceSlot {
        std::unique_ptr<OrbStreamSource> source;
        SourceSlot() = default;
        SourceSlot(SourceSlot&&) = default;
        SourceSlot& operator=(SourceSlot&&) = default;
        SourceSlot(const SourceSlot&) {}
        SourceSlot& operator=(const SourceSlot&) {
            source.reset();
            return *this;
        }
    };

    void need(size_t count, const char* what);
    const uint8_t* at(size_t position) const { return bytes_.data() + (position - dropped_); }
    void dropRead();
    // The octets of a sequence of length octets, from the read position on.
    std::vector<uint8_t> readLongRun(size_t length);
    // Pulls from the source until count octets are there; false when it
    // ended first.
    bool fill(size_t count);
    void checkDeadline() const;
    size_t alignmentBaseAt(size_t position) const;
    template <typename T>
    T readRaw(const char* what);
    template <typename T>
    void writeRaw(T value);

    std::shared_ptr<OrbCore> core_;
    std::vector<uint8_t> bytes_;
    size_t pos_ = 0;
    size_t origin_ = 0;
    bool littleEndian_;
    bool reading_ = false;
    bool wroteNonAscii_ = false;
    CharCodeSet codeSet_ = CharCodeSet::Latin1;
    std::vector<AlignMark> marks_;
    std::vector<Segment> segments_;
    Deadline deadline_;
    mutable uint32_t readsSinceDeadlineCheck_ = 0;
    mutable size_t segmentCursor_ = 0;  // segment of the last lookup
    SourceSlot source_;
    size_t dropped_ = 0;  // octets before bytes_[0], read and let go
};

}  // namespace quorvel::orb
