// The scripted GIOP server: blocking sockets, one thread accepting and one
// thread per connection. Requests are parsed with the library's own CDR
// stream; replies are built whole in one stream and split afterwards when
// the script asks for fragments.
#include "tests/support/scripted_giop_server.hpp"

#include "tests/support/byte_helpers.hpp"

#include "orb/api/orb_url.hpp"
#include "orb/base/orb_error.hpp"
#include "orb/giop/giop_message.hpp"
#include "orb/giop/orb_ior.hpp"

#include <gtest/gtest.h>
#include <asio.hpp>

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <iostream>

namespace quorvel::test {

namespace {

// Message bodies are read in steps of this size.
constexpr size_t kReadChunk = 64 * 1024;
// The LocateReply status that the server always answers.
constexpr uint32_t kObjectHere = 1;

uint32_t swapped32(uint32_t value) {
    return ((value & 0xFFu) << 24) | ((value & 0xFF00u) << 8) | ((value >> 8) & 0xFF00u) |
           (value >> 24);
}

uint32_t readSize(const uint8_t* header) {
    uint32_t size = 0;
    std::memcpy(&size, header + 8, sizeof size);
    const bool little = (header[6] & orb::giop::kFlagLittleEndian) != 0;
    return little == kHostLittle ? size : swapped32(size);
}

void patchSize(std::vector<uint8_t>& message) {
    uint32_t size = static_cast<uint32_t>(message.size() - orb::giop::kHeaderSize);
    const bool little = (message[6] & orb::giop::kFlagLittleEndian) != 0;
    if (little != kHostLittle) size = swapped32(size);
    std::memcpy(message.data() + 8, &size, sizeof size);
}

// The 12 header octets in native byte order, size still 0.
void writeHeader(orb::OrbStream& out, uint8_t minor, uint8_t type) {
    for (char c : {'G', 'I', 'O', 'P'}) out.writeOctet(static_cast<uint8_t>(c));
    out.writeOctet(1);
    out.writeOctet(minor);
    out.writeOctet(kHostLittle ? orb::giop::kFlagLittleEndian : 0);
    out.writeOctet(type);
    out.writeUInt32(0);
}

std::vector<uint8_t> emptyMessage(uint8_t minor, uint8_t type) {
    orb::OrbStream out;
    writeHeader(out, minor, type);
    return out.bytes();
}

// The largest part size <= limit that leaves residue modulo 8; when limit
// is smaller than every such size, the smallest one, so that each part
// carries data.
size_t partSize(size_t limit, size_t residue) {
    const size_t smallest = residue == 0 ? 8 : residue;
    if (limit < smallest) return smallest;
    return limit - (limit - residue) % 8;
}

// Splits a rendered Reply into a first message and Fragment messages. The
// parts keep every octet at its offset modulo 8, so that alignment inside
// the data is the same whether counted in the reassembled message or in
// the fragment that carries it.
std::vector<uint8_t> splitIntoFragments(const std::vector<uint8_t>& message, size_t chunk,
                                        uint32_t requestId) {
    const uint8_t minor = message[5];
    const size_t dataSize = message.size() - orb::giop::kHeaderSize;
    // GIOP 1.2: 12 + first part, and 16 + each fragment's part, multiples
    // of 8. GIOP 1.1: every part but the last a multiple of 8.
    const size_t firstPart = partSize(chunk, minor >= 2 ? 4 : 0);
    const size_t fragmentPart = partSize(chunk, 0);
    if (dataSize <= firstPart) return message;

    const auto firstEnd = static_cast<std::ptrdiff_t>(orb::giop::kHeaderSize + firstPart);
    std::vector<uint8_t> out(message.begin(), message.begin() + firstEnd);
    out[6] |= orb::giop::kFlagMoreFragments;
    patchSize(out);
    size_t at = orb::giop::kHeaderSize + firstPart;
    while (at < message.size()) {
        const size_t part = std::min(fragmentPart, message.size() - at);
        const bool more = at + part < message.size();
        orb::OrbStream fragment;
        writeHeader(fragment, minor, orb::giop::kFragment);
        if (minor >= 2) fragment.writeUInt32(requestId);
        fragment.writeOctets(message.data() + at, part);
        std::vector<uint8_t> bytes = fragment.bytes();
        if (more) bytes[6] |= orb::giop::kFlagMoreFragments;
        patchSize(bytes);
        out.insert(out.end(), bytes.begin(), bytes.end());
        at += part;
    }
    return out;
}

std::vector<std::pair<uint32_t, std::vector<uint8_t>>> readServiceContexts(orb::OrbStream& in) {
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> contexts;
    const uint32_t count = in.readUInt32();
    in.checkCount(count, 8);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t id = in.readUInt32();
        contexts.emplace_back(id, in.readOctetSeq());
    }
    return contexts;
}

// GIOP 1.2 TargetAddress; for profile and reference addressing the key is
// the one in the IIOP profile.
void readTargetAddress(orb::OrbStream& in, RecordedRequest& request) {
    request.addressingDisposition = in.readShort();
    switch (request.addressingDisposition) {
    case orb::giop::kKeyAddr: request.objectKey = in.readOctetSeq(); break;
    case orb::giop::kProfileAddr: {
        orb::TaggedProfile profile;
        profile.tag = in.readUInt32();
        profile.data = in.readOctetSeq();
        if (profile.tag == orb::kTagInternetIop)
            request.objectKey = orb::decodeIiopProfile(profile).objectKey;
        break;
    }
    case orb::giop::kReferenceAddr: {
        const uint32_t index = in.readUInt32();
        const orb::Ior ior = orb::readIor(in);
        if (index < ior.profiles.size() && ior.profiles[index].tag == orb::kTagInternetIop) {
            request.objectKey = orb::decodeIiopProfile(ior.profiles[index]).objectKey;
        }
        break;
    }
    default: break;
    }
}

// Fills the fields of a Request message's header. The body offset is set
// first to the end, so that a header that fails to parse leaves an empty body.
void parseRequest(RecordedRequest& request) {
    request.bodyOffset = request.message.size();
    orb::OrbStream in(request.message, request.littleEndian, orb::giop::kHeaderSize);
    if (request.minor <= 1) {
        request.serviceContexts = readServiceContexts(in);
        request.requestId = in.readUInt32();
        request.responseExpected = in.readBoolean();
        if (request.minor == 1) in.readOctets(3);
        request.objectKey = in.readOctetSeq();
        request.operation = in.readString();
        request.principal = in.readOctetSeq();
        request.bodyOffset = in.position();
        return;
    }
    request.requestId = in.readUInt32();
    request.responseFlags = in.readOctet();
    request.responseExpected = (request.responseFlags & 0x03) != 0;
    in.readOctets(3);
    readTargetAddress(in, request);
    request.operation = in.readString();
    request.serviceContexts = readServiceContexts(in);
    // The body is aligned to 8; a request without body may end before.
    const size_t padding = (8 - in.position() % 8) % 8;
    request.bodyOffset =
        in.remaining() >= padding ? in.position() + padding : request.message.size();
}

void parseLocateRequest(RecordedRequest& request) {
    request.bodyOffset = request.message.size();
    request.responseExpected = true;
    orb::OrbStream in(request.message, request.littleEndian, orb::giop::kHeaderSize);
    request.requestId = in.readUInt32();
    if (request.minor <= 1) {
        request.objectKey = in.readOctetSeq();
    } else {
        readTargetAddress(in, request);
    }
    request.bodyOffset = in.position();
}

}  // namespace

// ---------------------------------------------------------------------------
// RecordedRequest

std::vector<uint8_t> RecordedRequest::body() const {
    if (bodyOffset >= message.size()) return {};
    return std::vector<uint8_t>(message.begin() + static_cast<std::ptrdiff_t>(bodyOffset),
                                message.end());
}

orb::OrbStream RecordedRequest::bodyStream() const {
    return orb::OrbStream(message, littleEndian, bodyOffset);
}

bool RecordedRequest::hasServiceContext(uint32_t id) const {
    return std::any_of(serviceContexts.begin(), serviceContexts.end(),
                       [id](const auto& context) { return context.first == id; });
}

// ---------------------------------------------------------------------------
// ScriptedReply

ScriptedReply ScriptedReply::noException(BodyWriter body) {
    return withStatus(orb::giop::kNoException, std::move(body));
}

ScriptedReply ScriptedReply::userException(const std::string& repositoryId, BodyWriter members) {
    return withStatus(orb::giop::kUserException,
                      [repositoryId, members = std::move(members)](orb::OrbStream& out) {
                          out.writeString(repositoryId);
                          if (members) members(out);
                      });
}

ScriptedReply ScriptedReply::systemException(const std::string& repositoryId, uint32_t minor,
                                             uint32_t completed) {
    return withStatus(orb::giop::kSystemException,
                      [repositoryId, minor, completed](orb::OrbStream& out) {
                          out.writeString(repositoryId);
                          out.writeUInt32(minor);
                          out.writeUInt32(completed);
                      });
}

ScriptedReply ScriptedReply::locationForward(const std::string& iorText, bool permanent) {
    // Parsed here, so that a bad text fails in the test that wrote it.
    const orb::Ior ior = orb::iorFromString(iorText);
    return withStatus(permanent ? orb::giop::kLocationForwardPerm : orb::giop::kLocationForward,
                      [ior](orb::OrbStream& out) { orb::writeIor(out, ior); });
}

ScriptedReply ScriptedReply::needsAddressingMode(int16_t disposition) {
    return withStatus(orb::giop::kNeedsAddressingMode,
                      [disposition](orb::OrbStream& out) { out.writeShort(disposition); });
}

ScriptedReply ScriptedReply::withStatus(uint32_t replyStatus, BodyWriter body) {
    ScriptedReply reply = ofKind(Kind::Reply);
    reply.status_ = replyStatus;
    reply.body_ = std::move(body);
    return reply;
}

ScriptedReply ScriptedReply::raw(std::vector<uint8_t> bytes) {
    ScriptedReply reply = ofKind(Kind::Raw);
    reply.raw_ = std::move(bytes);
    return reply;
}

ScriptedReply ScriptedReply::closeConnection() { return ofKind(Kind::CloseConnection); }
ScriptedReply ScriptedReply::messageError() { return ofKind(Kind::MessageError); }
ScriptedReply ScriptedReply::drop() { return ofKind(Kind::Drop); }
ScriptedReply ScriptedReply::silence() { return ofKind(Kind::Silence); }

ScriptedReply ScriptedReply::ofKind(Kind kind) {
    ScriptedReply reply;
    reply.kind_ = kind;
    return reply;
}

ScriptedReply& ScriptedReply::delayed(std::chrono::milliseconds delay) {
    delay_ = delay;
    return *this;
}

ScriptedReply& ScriptedReply::fragmented(size_t chunk) {
    chunk_ = chunk;
    return *this;
}

ScriptedReply& ScriptedReply::withRequestId(uint32_t requestId) {
    requestId_ = requestId;
    return *this;
}

ScriptedReply& ScriptedReply::inPieces(size_t piece, std::function<void(size_t)> between) {
    piece_ = piece;
    between_ = std::move(between);
    return *this;
}

ScriptedReply& ScriptedReply::thenClose() {
    closeAfter_ = true;
    return *this;
}

ScriptedReply& ScriptedReply::thenHalfClose() {
    halfCloseAfter_ = true;
    return *this;
}

ScriptedReply& ScriptedReply::thenRepeat(std::vector<uint8_t> bytes) {
    repeat_ = std::move(bytes);
    return *this;
}

ScriptedReply& ScriptedReply::withServiceContext(uint32_t id, std::vector<uint8_t> data) {
    contexts_.emplace_back(id, std::move(data));
    return *this;
}

std::vector<uint8_t> ScriptedReply::render(const RecordedRequest& request) const {
    switch (kind_) {
    case Kind::Raw: return raw_;
    case Kind::CloseConnection: return emptyMessage(request.minor, orb::giop::kCloseConnection);
    case Kind::MessageError: return emptyMessage(request.minor, orb::giop::kMessageError);
    case Kind::Drop:
    case Kind::Silence: return {};
    case Kind::Reply: break;
    }

    const uint32_t requestId = requestId_.value_or(request.requestId);
    auto writeContexts = [this](orb::OrbStream& out) {
        out.writeUInt32(static_cast<uint32_t>(contexts_.size()));
        for (const auto& [id, data] : contexts_) {
            out.writeUInt32(id);
            out.writeOctetSeq(data);
        }
    };
    orb::OrbStream out;
    writeHeader(out, request.minor, orb::giop::kReply);
    if (request.minor <= 1) {
        writeContexts(out);
        out.writeUInt32(requestId);
        out.writeUInt32(status_);
    } else {
        out.writeUInt32(requestId);
        out.writeUInt32(status_);
        writeContexts(out);
    }
    const size_t headerEnd = out.bytes().size();
    bool bodyWritten = false;
    if (body_) {
        if (request.minor >= 2) out.align(8);
        const size_t bodyStart = out.bytes().size();
        body_(out);
        bodyWritten = out.bytes().size() > bodyStart;
    }
    std::vector<uint8_t> message = out.bytes();
    // A writer that wrote nothing leaves no body, hence no padding for one.
    if (!bodyWritten) message.resize(headerEnd);
    patchSize(message);
    if (chunk_ > 0 && request.minor >= 1) return splitIntoFragments(message, chunk_, requestId);
    return message;
}

// ---------------------------------------------------------------------------
// ScriptedGiopServer

struct ScriptedGiopServer::Impl {
    struct Connection {
        explicit Connection(asio::io_context& io) : socket(io) {}
        asio::ip::tcp::socket socket;
        int index = 0;
        bool open = true;             // the socket is open; guarded by Impl::mutex
        bool closedByServer = false;  // closeConnections() shut it down
        std::thread thread;
    };

    asio::io_context io;
    asio::ip::tcp::acceptor acceptor{io};
    std::thread acceptThread;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;  // requests arrived, stopping, connections closed
    bool stopping = false;
    std::deque<ScriptedReply> queue;
    Handler handler;
    std::vector<RecordedRequest> requests;
    std::vector<std::shared_ptr<Connection>> connections;

    void acceptLoop();
    void serve(const std::shared_ptr<Connection>& connection);
    // One message (reassembled from fragments); none when the connection ended.
    std::optional<std::vector<uint8_t>> readMessage(Connection& connection,
                                                    std::optional<std::vector<uint8_t>>& pending);
    bool readExactly(Connection& connection, uint8_t* data, size_t count);
    bool readBody(Connection& connection, std::vector<uint8_t>& message);
    void record(const RecordedRequest& request);
    ScriptedReply nextReply(const RecordedRequest& request);
    // False when the connection is to end.
    bool answer(Connection& connection, const RecordedRequest& request, const ScriptedReply& reply);
    bool send(Connection& connection, const std::vector<uint8_t>& bytes);
    // Sends bytes over and over until the connection or the server ends.
    void sendForever(Connection& connection, const std::vector<uint8_t>& bytes);
    // The answer in the reply's pieces; false once the connection has ended.
    bool sendInPieces(Connection& connection, const std::vector<uint8_t>& bytes,
                      const ScriptedReply& reply);
    void closeSocket(Connection& connection);
    bool ended(const Connection& connection) const { return stopping || connection.closedByServer; }
};

void ScriptedGiopServer::Impl::acceptLoop() {
    for (;;) {
        auto connection = std::make_shared<Connection>(io);
        asio::error_code error;
        acceptor.accept(connection->socket, error);
        std::unique_lock lock(mutex);
        if (stopping) {
            asio::error_code ignored;
            connection->socket.close(ignored);
            return;
        }
        if (error) {
            if (error == asio::error::connection_aborted || error == asio::error::interrupted)
                continue;
            // Out of descriptors (a test starving its own process of them):
            // as a real server, wait and accept once some are free again.
            if (error == asio::error::no_descriptors || error.value() == ENFILE) {
                lock.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            ADD_FAILURE() << "ScriptedGiopServer: accept failed: " << error.message();
            return;
        }
        connection->index = static_cast<int>(connections.size());
        connections.push_back(connection);
        connection->thread = std::thread([this, connection] { serve(connection); });
    }
}

bool ScriptedGiopServer::Impl::readExactly(Connection& connection, uint8_t* data, size_t count) {
    asio::error_code error;
    asio::read(connection.socket, asio::buffer(data, count), error);
    return !error;
}

bool ScriptedGiopServer::Impl::readBody(Connection& connection, std::vector<uint8_t>& message) {
    const uint32_t size = readSize(message.data());
    // Larger messages are not buffered; the connection is closed instead.
    if (size > orb::giop::kDefaultMaxMessageSize) return false;
    // Grows step by step, so that a peer announcing much but sending little
    // costs little.
    size_t got = 0;
    while (got < size) {
        const size_t step = std::min<size_t>(kReadChunk, size - got);
        message.resize(orb::giop::kHeaderSize + got + step);
        if (!readExactly(connection, message.data() + orb::giop::kHeaderSize + got, step))
            return false;
        got += step;
    }
    return true;
}

std::optional<std::vector<uint8_t>> ScriptedGiopServer::Impl::readMessage(
    Connection& connection, std::optional<std::vector<uint8_t>>& pending) {
    std::vector<uint8_t> message;
    if (pending) {
        message = std::move(*pending);
        pending.reset();
    } else {
        message.resize(orb::giop::kHeaderSize);
        if (!readExactly(connection, message.data(), orb::giop::kHeaderSize)) return std::nullopt;
        if (std::memcmp(message.data(), "GIOP", 4) != 0) return message;  // recorded, then closed
        if (!readBody(connection, message)) return std::nullopt;
    }
    const uint8_t minor = message[5];
    bool more = minor >= 1 && (message[6] & orb::giop::kFlagMoreFragments) != 0 &&
                (message[7] == orb::giop::kRequest || message[7] == orb::giop::kLocateRequest);
    while (more) {
        std::vector<uint8_t> next(orb::giop::kHeaderSize);
        if (!readExactly(connection, next.data(), orb::giop::kHeaderSize)) break;
        if (std::memcmp(next.data(), "GIOP", 4) != 0 || !readBody(connection, next)) break;
        if (next[7] != orb::giop::kFragment) {
            // Another message cut the fragmented one short: both are
            // recorded, the cut one as far as it came.
            pending = std::move(next);
            break;
        }
        const size_t dataStart = orb::giop::kHeaderSize + (next[5] >= 2 ? 4 : 0);
        if (next.size() > dataStart) {
            message.insert(message.end(), next.begin() + static_cast<std::ptrdiff_t>(dataStart),
                           next.end());
        }
        more = (next[6] & orb::giop::kFlagMoreFragments) != 0;
    }
    patchSize(message);
    return message;
}

void ScriptedGiopServer::Impl::record(const RecordedRequest& request) {
    std::lock_guard lock(mutex);
    requests.push_back(request);
    changed.notify_all();
}

ScriptedReply ScriptedGiopServer::Impl::nextReply(const RecordedRequest& request) {
    Handler current;
    {
        std::lock_guard lock(mutex);
        if (!queue.empty()) {
            ScriptedReply reply = std::move(queue.front());
            queue.pop_front();
            return reply;
        }
        current = handler;
    }
    // Called without the lock, so that the handler may use the server.
    return current ? current(request) : ScriptedReply::noException();
}

bool ScriptedGiopServer::Impl::send(Connection& connection, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return true;
    asio::error_code error;
    asio::write(connection.socket, asio::buffer(bytes), error);
    return !error;  // a client that has gone ends the connection
}

bool ScriptedGiopServer::Impl::sendInPieces(Connection& connection,
                                            const std::vector<uint8_t>& bytes,
                                            const ScriptedReply& reply) {
    if (reply.piece() == 0) return send(connection, bytes);
    asio::error_code ignored;  // each piece goes out as it is written
    connection.socket.set_option(asio::ip::tcp::no_delay(true), ignored);
    for (size_t at = 0, n = 0; at < bytes.size(); at += reply.piece(), ++n) {
        if (n > 0) reply.between(n);
        {
            std::lock_guard lock(mutex);
            if (ended(connection)) return false;
        }
        const size_t size = std::min(reply.piece(), bytes.size() - at);
        const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(at);
        const std::vector<uint8_t> part(first, first + static_cast<std::ptrdiff_t>(size));
        if (!send(connection, part)) return false;
    }
    return true;
}

void ScriptedGiopServer::Impl::sendForever(Connection& connection,
                                           const std::vector<uint8_t>& bytes) {
    // Copies joined into one buffer of at least 64 KiB, so that small
    // messages go out at the speed of the loopback, not of the loop.
    std::vector<uint8_t> block;
    while (block.size() < kReadChunk) block.insert(block.end(), bytes.begin(), bytes.end());
    for (;;) {
        {
            std::lock_guard lock(mutex);
            if (ended(connection)) return;
        }
        // Fails once the client has closed, or the destructor shut the socket.
        if (!send(connection, block)) return;
    }
}

void ScriptedGiopServer::Impl::closeSocket(Connection& connection) {
    std::lock_guard lock(mutex);
    if (!connection.open) return;
    connection.open = false;
    asio::error_code ignored;
    connection.socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    connection.socket.close(ignored);
}

bool ScriptedGiopServer::Impl::answer(Connection& connection, const RecordedRequest& request,
                                      const ScriptedReply& reply) {
    if (reply.delay().count() > 0) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, reply.delay(), [&] { return ended(connection); });
        if (ended(connection)) return false;
    }
    switch (reply.kind()) {
    case ScriptedReply::Kind::Reply:
    case ScriptedReply::Kind::Raw:
    case ScriptedReply::Kind::MessageError:
        if (!sendInPieces(connection, reply.render(request), reply)) return false;
        if (!reply.repeated().empty()) {
            sendForever(connection, reply.repeated());
            return false;
        }
        if (reply.halfClosesAfter()) {
            asio::error_code ignored;
            connection.socket.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
        }
        return !reply.closesAfter();
    case ScriptedReply::Kind::CloseConnection:
        send(connection, reply.render(request));
        return false;
    case ScriptedReply::Kind::Drop: return false;
    case ScriptedReply::Kind::Silence: {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return ended(connection); });
        return false;
    }
    }
    return false;
}

void ScriptedGiopServer::Impl::serve(const std::shared_ptr<Connection>& connection) {
    std::optional<std::vector<uint8_t>> pending;
    try {
        for (;;) {
            std::optional<std::vector<uint8_t>> message = readMessage(*connection, pending);
            if (!message) break;

            RecordedRequest request;
            request.connection = connection->index;
            request.message = std::move(*message);
            request.bodyOffset = orb::giop::kHeaderSize;
            if (std::memcmp(request.message.data(), "GIOP", 4) != 0) {
                record(request);
                break;
            }
            request.major = request.message[4];
            request.minor = request.message[5];
            request.flags = request.message[6];
            request.littleEndian = (request.flags & orb::giop::kFlagLittleEndian) != 0;
            const uint8_t type = request.message[7];

            if (type == orb::giop::kCancelRequest) continue;
            if (type == orb::giop::kRequest || type == orb::giop::kLocateRequest) {
                try {
                    if (type == orb::giop::kRequest) {
                        parseRequest(request);
                    } else {
                        parseLocateRequest(request);
                    }
                } catch (const orb::OrbError& error) {
                    // Recorded as far as it parsed; the test is told.
                    ADD_FAILURE() << "ScriptedGiopServer: a malformed "
                                  << (type == orb::giop::kRequest ? "Request" : "LocateRequest")
                                  << " header: " << error.what();
                }
            }
            record(request);

            if (type == orb::giop::kRequest) {
                if (!request.responseExpected) continue;
                if (!answer(*connection, request, nextReply(request))) break;
            } else if (type == orb::giop::kLocateRequest) {
                orb::OrbStream out;
                writeHeader(out, request.minor, orb::giop::kLocateReply);
                out.writeUInt32(request.requestId);
                out.writeUInt32(kObjectHere);
                std::vector<uint8_t> reply = out.bytes();
                patchSize(reply);
                if (!send(*connection, reply)) break;
            } else if (type == orb::giop::kCloseConnection) {
                break;
            }
        }
    } catch (const std::exception& error) {
        // A handler, a body writer or a reply that failed: the test fails,
        // and the client sees the connection close.
        ADD_FAILURE() << "ScriptedGiopServer: connection " << connection->index << ": "
                      << error.what();
    }
    closeSocket(*connection);
}

ScriptedGiopServer::ScriptedGiopServer(const std::string& bindAddress)
    : impl_(std::make_unique<Impl>()), host_(bindAddress) {
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address(bindAddress), 0);
    impl_->acceptor.open(endpoint.protocol());
    impl_->acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true));
    impl_->acceptor.bind(endpoint);
    impl_->acceptor.listen();
    port_ = impl_->acceptor.local_endpoint().port();
    impl_->acceptThread = std::thread([impl = impl_.get()] { impl->acceptLoop(); });
}

ScriptedGiopServer::~ScriptedGiopServer() {
    std::vector<std::shared_ptr<Impl::Connection>> connections;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
        impl_->changed.notify_all();
        // Shutting the listening socket down wakes the blocked accept.
        ::shutdown(impl_->acceptor.native_handle(), SHUT_RDWR);
        for (const auto& connection : impl_->connections) {
            if (connection->open) ::shutdown(connection->socket.native_handle(), SHUT_RDWR);
        }
    }
    if (impl_->acceptThread.joinable()) impl_->acceptThread.join();
    {
        std::lock_guard lock(impl_->mutex);
        connections = impl_->connections;  // no more are added once the acceptor has ended
    }
    for (const auto& connection : connections) {
        if (connection->thread.joinable()) connection->thread.join();
    }
    asio::error_code ignored;
    impl_->acceptor.close(ignored);
}

std::string ScriptedGiopServer::corbaloc(const std::string& key, const std::string& version) const {
    const std::string host = host_.find(':') != std::string::npos ? "[" + host_ + "]" : host_;
    const std::string prefix = version == "1.0" ? "" : version + "@";
    return "corbaloc::" + prefix + host + ":" + std::to_string(port_) + "/" +
           orb::escapeUrlOctets(bytesOf(key));
}

void ScriptedGiopServer::enqueue(ScriptedReply reply) {
    std::lock_guard lock(impl_->mutex);
    impl_->queue.push_back(std::move(reply));
}

void ScriptedGiopServer::setHandler(Handler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->handler = std::move(handler);
}

std::vector<RecordedRequest> ScriptedGiopServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

bool ScriptedGiopServer::waitForRequests(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, timeout, [&] { return impl_->requests.size() >= count; });
}

int ScriptedGiopServer::connectionCount() const {
    std::lock_guard lock(impl_->mutex);
    return static_cast<int>(impl_->connections.size());
}

int ScriptedGiopServer::openConnectionCount() const {
    std::lock_guard lock(impl_->mutex);
    return static_cast<int>(std::count_if(impl_->connections.begin(), impl_->connections.end(),
                                          [](const auto& connection) { return connection->open; }));
}

bool ScriptedGiopServer::waitForOpenConnectionsAtMost(int count,
                                                      std::chrono::milliseconds timeout) const {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (openConnectionCount() > count) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void ScriptedGiopServer::closeConnections() {
    std::lock_guard lock(impl_->mutex);
    for (const auto& connection : impl_->connections) {
        if (!connection->open) continue;
        connection->closedByServer = true;
        asio::error_code ignored;
        connection->socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    }
    impl_->changed.notify_all();
}

}  // namespace quorvel::test
