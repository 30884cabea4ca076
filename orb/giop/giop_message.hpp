// GIOP 1.0 to 1.2 message framing: the message header, request messages
// and reply headers.
#pragma once

#include "orb/cdr/orb_stream.hpp"
#include "orb/giop/orb_ior.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::orb {

namespace giop {

inline constexpr size_t kHeaderSize = 12;
inline constexpr uint8_t kFlagLittleEndian = 0x01;
inline constexpr uint8_t kFlagMoreFragments = 0x02;
// A larger message (or reassembled reply) is refused rather than buffered;
// the ORB's setting may choose another cap up to kLargestMaxMessageSize.
inline constexpr size_t kDefaultMaxMessageSize = size_t{32} * 1024 * 1024;
inline constexpr size_t kLargestMaxMessageSize = size_t{2047} * 1024 * 1024;

enum MessageType : uint8_t {
    kRequest = 0,
    kReply = 1,
    kCancelRequest = 2,
    kLocateRequest = 3,
    kLocateReply = 4,
    kCloseConnection = 5,
    kMessageError = 6,
    kFragment = 7,
};

enum ReplyStatus : uint32_t {
    kNoException = 0,
    kUserException = 1,
    kSystemException = 2,
    kLocationForward = 3,
    kLocationForwardPerm = 4,
    kNeedsAddressingMode = 5,
};

enum AddressingDisposition : int16_t { kKeyAddr = 0, kProfileAddr = 1, kReferenceAddr = 2 };

inline constexpr uint32_t kCodeSetsContextId = 1;
inline constexpr uint32_t kUtf16CodeSet = 0x00010109u;

struct MessageHeader {
    uint8_t major = 1;
    uint8_t minor = 0;
    uint8_t flags = 0;
    uint8_t type = 0;
    uint32_t size = 0;
    bool littleEndian() const { return (flags & kFlagLittleEndian) != 0; }
    // GIOP 1.0 has no fragments; its flags octet is only the byte order.
    bool moreFragments() const { return minor >= 1 && (flags & kFlagMoreFragments) != 0; }
};

// Parses the 12 header octets. Raises MARSHAL when they are not a GIOP
// header of version 1.0 to 1.2 or announce more than maxMessageSize.
MessageHeader parseHeader(const uint8_t* octets, size_t maxMessageSize = kDefaultMaxMessageSize);

struct RequestMessage {
    uint8_t minor = 0;  // GIOP 1.minor
    uint32_t requestId = 0;
    bool responseExpected = true;
    std::string operation;
    std::vector<uint8_t> objectKey;
    int16_t addressing = kKeyAddr;              // GIOP 1.2 TargetAddress form
    const Ior* ior = nullptr;                   // for profile and reference addressing
    std::optional<CharCodeSet> codeSetContext;  // sends a CodeSets context
};

// The whole Request message: header, request header and body, the body's
// alignment padding recomputed for where it lands.
std::vector<uint8_t> buildRequest(const RequestMessage& request, const OrbStream& body);

// A 12-octet message without body (CloseConnection, MessageError).
std::vector<uint8_t> buildEmptyMessage(uint8_t minor, MessageType type);

struct ReplyHeader {
    uint32_t requestId = 0;
    uint32_t status = 0;
};

// Reads a Reply header from a stream over the whole message (positioned
// behind the GIOP header) and leaves it at the body.
ReplyHeader readReplyHeader(OrbStream& in, uint8_t minor);

std::string replyStatusName(uint32_t status);

}  // namespace giop

}  // namespace quorvel::orb
