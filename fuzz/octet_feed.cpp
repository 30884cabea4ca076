#include "octet_feed.hpp"

#include "orb_system_exception.hpp"

namespace fuzz {

const uint8_t* OctetFeed::take(size_t count) {
    if (size_ - pos_ < count) {
        throwSystemException(SystemExceptionKind::COMM_FAILURE, OrbMinor::kConnectionLost,
                             CompletionStatus::Maybe, "the peer closed the connection");
    }
    const uint8_t* at = data_ + pos_;
    pos_ += count;
    return at;
}

ReceivedMessage OctetFeed::readOneMessage() {
    ReceivedMessage message;
    const uint8_t* header = take(giop::kHeaderSize);
    message.header = giop::parseHeader(header);
    const uint8_t* body = take(message.header.size);
    message.bytes.assign(header, header + giop::kHeaderSize);
    message.bytes.insert(message.bytes.end(), body, body + message.header.size);
    return message;
}

ReceivedMessage OctetFeed::receive() {
    ReceivedMessage message = readOneMessage();
    const bool fragmentable =
        message.header.type == giop::kReply || message.header.type == giop::kLocateReply;
    bool more = fragmentable && message.header.moreFragments();
    const uint32_t requestId =
        more && message.header.minor >= 2 ? message.leadingRequestId() : 0;
    while (more) {
        ReceivedMessage fragment = readOneMessage();
        const giop::MessageHeader& header = fragment.header;
        if (header.type == giop::kCloseConnection || header.type == giop::kMessageError) {
            return fragment;
        }
        auto refuse = [](const char* what) {
            throwSystemException(SystemExceptionKind::MARSHAL, 0, CompletionStatus::Maybe, what);
        };
        if (header.type != giop::kFragment) refuse("a fragmented reply was interrupted");
        if (header.minor != message.header.minor ||
            header.littleEndian() != message.header.littleEndian()) {
            refuse("a fragment does not match its reply");
        }
        size_t dataStart = giop::kHeaderSize;
        if (header.minor >= 2) {
            if (fragment.leadingRequestId() != requestId) refuse("a fragment of another request");
            dataStart += 4;
        }
        if (message.bytes.size() + fragment.bytes.size() - dataStart > giop::kMaxMessageSize) {
            refuse("a fragmented reply grew too large");
        }
        const size_t at = message.bytes.size();
        message.segments.emplace_back(at, at - dataStart);
        message.bytes.insert(message.bytes.end(),
                             fragment.bytes.begin() + static_cast<std::ptrdiff_t>(dataStart),
                             fragment.bytes.end());
        more = header.moreFragments();
    }
    return message;
}

}  // namespace fuzz
