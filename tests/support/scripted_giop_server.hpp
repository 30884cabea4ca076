// A GIOP server on a loopback port whose answers the test scripts. It
// records every request that arrives (header fields, operation, object key,
// body bytes) and sends the reply the script says: any reply status, raw
// bytes, fragments, after a delay, or a closed connection, or nothing.
#pragma once

#include "orb/cdr/orb_stream.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quorvel::test {

struct RecordedRequest {
    int connection = 0;  // index of the accepted connection, from 0
    uint8_t major = 1;
    uint8_t minor = 0;
    uint8_t flags = 0;  // byte order bit and fragment bit
    bool littleEndian = false;
    uint32_t requestId = 0;
    bool responseExpected = false;
    uint8_t responseFlags = 0;          // GIOP 1.2
    int16_t addressingDisposition = 0;  // GIOP 1.2: 0 key, 1 profile, 2 reference
    std::vector<uint8_t> objectKey;     // for profile/reference addressing: the profile's key
    std::string operation;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> serviceContexts;
    std::vector<uint8_t> principal;  // GIOP 1.0 and 1.1
    std::vector<uint8_t> message;    // the whole message, header included (reassembled)
    size_t bodyOffset = 0;           // where the body starts in message

    std::vector<uint8_t> body() const;
    // A reading stream over message, positioned at the body.
    orb::OrbStream bodyStream() const;
    std::string key() const { return std::string(objectKey.begin(), objectKey.end()); }
    bool hasServiceContext(uint32_t id) const;
};

class ScriptedReply {
public:
    using BodyWriter = std::function<void(orb::OrbStream&)>;

    // Reply messages, in the GIOP version and with the request id of the
    // request they answer. body writes into the reply's own stream, so
    // alignment is that of the real message.
    static ScriptedReply noException(BodyWriter body = {});
    static ScriptedReply userException(const std::string& repositoryId, BodyWriter members = {});
    static ScriptedReply systemException(const std::string& repositoryId, uint32_t minor,
                                         uint32_t completed);
    static ScriptedReply locationForward(const std::string& iorText, bool permanent = false);
    static ScriptedReply needsAddressingMode(int16_t disposition);
    static ScriptedReply withStatus(uint32_t replyStatus, BodyWriter body = {});

    // Other answers.
    static ScriptedReply raw(std::vector<uint8_t> bytes);  // sent as they are
    static ScriptedReply closeConnection();  // a CloseConnection message, then the socket closes
    static ScriptedReply messageError();     // a MessageError message
    static ScriptedReply drop();             // the socket closes without an answer
    static ScriptedReply silence();          // no answer ever; the connection stays open

    // Sent after this delay.
    ScriptedReply& delayed(std::chrono::milliseconds delay);
    // Split into a Reply and Fragment messages with bodies of about
    // chunk octets, at the split points that GIOP 1.1 and 1.2 require.
    ScriptedReply& fragmented(size_t chunk);
    // Answer with another request id than the request's.
    ScriptedReply& withRequestId(uint32_t requestId);
    // Service contexts in the reply header.
    ScriptedReply& withServiceContext(uint32_t id, std::vector<uint8_t> data);
    // The answer goes out in writes of piece octets; before each write but
    // the first, between(n) runs on the server's thread (n from 1), to
    // pause or to wait for the test.
    ScriptedReply& inPieces(size_t piece, std::function<void(size_t)> between);
    // The socket closes once the answer is sent.
    ScriptedReply& thenClose();
    // Once the answer is sent, the server shuts its sending side (a FIN, no
    // CloseConnection) but goes on reading, and recording, requests.
    ScriptedReply& thenHalfClose();
    // Once the answer is sent, bytes are sent again and again, as fast as
    // the client takes them, until it closes the connection or the server
    // stops: a peer that never ends its reply.
    ScriptedReply& thenRepeat(std::vector<uint8_t> bytes);

    // The bytes to send for request (one or more GIOP messages).
    std::vector<uint8_t> render(const RecordedRequest& request) const;

    enum class Kind { Reply, Raw, CloseConnection, MessageError, Drop, Silence };
    Kind kind() const { return kind_; }
    bool closesAfter() const { return closeAfter_; }
    bool halfClosesAfter() const { return halfCloseAfter_; }
    const std::vector<uint8_t>& repeated() const { return repeat_; }
    size_t piece() const { return piece_; }
    void between(size_t n) const {
        if (between_) between_(n);
    }
    std::chrono::milliseconds delay() const { return delay_; }

private:
    static ScriptedReply ofKind(Kind kind);

    Kind kind_ = Kind::Reply;
    uint32_t status_ = 0;
    BodyWriter body_;
    std::vector<uint8_t> raw_;
    std::chrono::milliseconds delay_{0};
    size_t chunk_ = 0;
    std::optional<uint32_t> requestId_;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> contexts_;
    bool closeAfter_ = false;
    bool halfCloseAfter_ = false;
    std::vector<uint8_t> repeat_;
    size_t piece_ = 0;
    std::function<void(size_t)> between_;
};

class ScriptedGiopServer {
public:
    using Handler = std::function<ScriptedReply(const RecordedRequest&)>;

    // Listens on bindAddress ("127.0.0.1" or "::1") at a free port.
    explicit ScriptedGiopServer(const std::string& bindAddress = "127.0.0.1");
    ~ScriptedGiopServer();
    ScriptedGiopServer(const ScriptedGiopServer&) = delete;
    ScriptedGiopServer& operator=(const ScriptedGiopServer&) = delete;

    uint16_t port() const { return port_; }
    const std::string& host() const { return host_; }
    // "corbaloc::<version>@<host>:<port>/<key>" ("1.0" leaves the version out).
    std::string corbaloc(const std::string& key, const std::string& version = "1.2") const;

    // Replies are taken from the queue in order; when it is empty the
    // handler answers; without a handler, noException() with no body.
    void enqueue(ScriptedReply reply);
    void setHandler(Handler handler);

    std::vector<RecordedRequest> requests() const;
    // Waits (bounded) until at least count requests have arrived.
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout) const;
    int connectionCount() const;
    // Accepted connections not yet closed by either side.
    int openConnectionCount() const;
    // Waits (bounded) until at most count connections are open.
    bool waitForOpenConnectionsAtMost(int count, std::chrono::milliseconds timeout) const;

    // Closes every open connection from the server side, without a message.
    void closeConnections();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string host_;
    uint16_t port_ = 0;
};

}  // namespace quorvel::test
