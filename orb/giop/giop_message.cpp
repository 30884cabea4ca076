#include "orb/giop/giop_message.hpp"

#include "orb/base/orb_system_exception.hpp"

#include <bit>
#include <cstring>

namespace quorvel::orb {

namespace giop {

namespace {

constexpr bool kHostLittleEndian = std::endian::native == std::endian::little;

void writeServiceContexts(OrbStream& out, const RequestMessage& request) {
    if (!request.codeSetContext) {
        out.writeUInt32(0);
        return;
    }
    OrbStream context = OrbStream::encapsulation();
    context.writeUInt32(static_cast<uint32_t>(*request.codeSetContext));
    context.writeUInt32(kUtf16CodeSet);
    out.writeUInt32(1);
    out.writeUInt32(kCodeSetsContextId);
    out.writeEncapsulation(context);
}

void writeTargetAddress(OrbStream& out, const RequestMessage& request) {
    const auto index = request.ior ? request.ior->iiopProfileIndex() : std::nullopt;
    if (request.addressing == kProfileAddr && index) {
        const TaggedProfile& profile = request.ior->profiles[*index];
        out.writeShort(kProfileAddr);
        out.writeUInt32(profile.tag);
        out.writeOctetSeq(profile.data);
    } else if (request.addressing == kReferenceAddr && index) {
        out.writeShort(kReferenceAddr);
        out.writeUInt32(static_cast<uint32_t>(*index));
        writeIor(out, *request.ior);
    } else {
        out.writeShort(kKeyAddr);
        out.writeOctetSeq(request.objectKey);
    }
}

void patchSize(std::vector<uint8_t>& message) {
    const uint32_t size = static_cast<uint32_t>(message.size() - kHeaderSize);
    std::memcpy(message.data() + 8, &size, sizeof size);  // native order, as the flags say
}

void writeHeaderStart(OrbStream& out, uint8_t minor, MessageType type) {
    for (char c : {'G', 'I', 'O', 'P'}) out.writeOctet(static_cast<uint8_t>(c));
    out.writeOctet(1);
    out.writeOctet(minor);
    out.writeOctet(kHostLittleEndian ? kFlagLittleEndian : 0);
    out.writeOctet(type);
    out.writeUInt32(0);  // size, patched once known
}

}  // namespace

MessageHeader parseHeader(const uint8_t* octets, size_t maxMessageSize) {
    if (std::memcmp(octets, "GIOP", 4) != 0) {
        throwSystemException(SystemExceptionKind::MARSHAL, OrbMinor::kNotGiop,
                             CompletionStatus::Maybe, "the peer sent something that is not GIOP");
    }
    MessageHeader header;
    header.major = octets[4];
    header.minor = octets[5];
    header.flags = octets[6];
    header.type = octets[7];
    if (header.major != 1 || header.minor > 2) {
        throwSystemException(SystemExceptionKind::MARSHAL, OrbMinor::kNotGiop,
                             CompletionStatus::Maybe,
                             "the peer sent GIOP " + std::to_string(header.major) + "." +
                                 std::to_string(header.minor) + ", which this ORB does not speak");
    }
    uint32_t size = 0;
    std::memcpy(&size, octets + 8, sizeof size);
    if (header.littleEndian() != kHostLittleEndian) size = __builtin_bswap32(size);
    if (size > maxMessageSize) {
        throwSystemException(SystemExceptionKind::MARSHAL, OrbMinor::kMessageTooLarge,
                             CompletionStatus::Maybe,
                             "the peer announced a message of " + std::to_string(size) +
                                 " octets, more than the " + std::to_string(maxMessageSize) +
                                 " this ORB accepts");
    }
    header.size = size;
    return header;
}

std::vector<uint8_t> buildRequest(const RequestMessage& request, const OrbStream& body) {
    OrbStream out;
    // The headers' fixed part, key, operation and body, with room for
    // contexts and padding: the message is built in one buffer.
    constexpr size_t kFixedPart = 128;
    const size_t ior = request.ior && request.addressing != kKeyAddr ? 512 : 0;
    out.reserve(kFixedPart + ior + request.objectKey.size() + request.operation.size() +
                body.bytes().size());
    writeHeaderStart(out, request.minor, kRequest);
    if (request.minor <= 1) {
        writeServiceContexts(out, request);
        out.writeUInt32(request.requestId);
        out.writeBoolean(request.responseExpected);
        if (request.minor == 1) {
            for (int i = 0; i < 3; ++i) out.writeOctet(0);
        }
        out.writeOctetSeq(request.objectKey);
        out.writeString(request.operation);
        out.writeUInt32(0);  // requesting principal, unused
    } else {
        out.writeUInt32(request.requestId);
        out.writeOctet(request.responseExpected ? 0x03 : 0x00);
        for (int i = 0; i < 3; ++i) out.writeOctet(0);
        writeTargetAddress(out, request);
        out.writeString(request.operation);
        writeServiceContexts(out, request);
        if (!body.bytes().empty()) out.align(8);
    }
    std::vector<uint8_t> message = std::move(out).takeBytes();
    if ((message.size() - body.origin()) % 8 == 0) {
        message.insert(message.end(), body.bytes().begin(), body.bytes().end());
    } else {
        const std::vector<uint8_t> placed = body.bytesAlignedAt(message.size());
        message.insert(message.end(), placed.begin(), placed.end());
    }
    patchSize(message);
    return message;
}

std::vector<uint8_t> buildEmptyMessage(uint8_t minor, MessageType type) {
    OrbStream out;
    writeHeaderStart(out, minor, type);
    return out.bytes();
}

ReplyHeader readReplyHeader(OrbStream& in, uint8_t minor) {
    ReplyHeader header;
    auto skipServiceContexts = [&in] {
        const uint32_t count = in.readUInt32();
        in.checkCount(count, 8);  // context id and data length
        for (uint32_t i = 0; i < count; ++i) {
            in.readUInt32();
            in.readOctetSeq();
        }
    };
    if (minor <= 1) {
        skipServiceContexts();
        header.requestId = in.readUInt32();
        header.status = in.readUInt32();
    } else {
        header.requestId = in.readUInt32();
        header.status = in.readUInt32();
        skipServiceContexts();
        // The body is aligned to 8; a reply without body may end before.
        const size_t misalignment = in.position() % 8;
        if (misalignment != 0 && in.hasAtLeast(8 - misalignment)) in.align(8);
    }
    return header;
}

std::string replyStatusName(uint32_t status) {
    switch (status) {
    case kNoException: return "NO_EXCEPTION";
    case kUserException: return "USER_EXCEPTION";
    case kSystemException: return "SYSTEM_EXCEPTION";
    case kLocationForward: return "LOCATION_FORWARD";
    case kLocationForwardPerm: return "LOCATION_FORWARD_PERM";
    case kNeedsAddressingMode: return "NEEDS_ADDRESSING_MODE";
    default: return "reply status " + std::to_string(status);
    }
}

}  // namespace giop

}  // namespace quorvel::orb
