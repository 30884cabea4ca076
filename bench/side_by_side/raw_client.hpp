// The limit: a client that replays request octets captured from Quorvel
// over a plain socket and reads the reply by the sizes in its GIOP headers,
// decoding nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quorvel::bench {

class RawClient {
public:
    // Connects to host:port (a numeric address), TCP_NODELAY as the ORBs
    // do. Throws std::runtime_error when it cannot.
    RawClient(const std::string& host, uint16_t port);
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    // Sends request in one call and receives the whole reply: a Reply and
    // the Fragments that follow it, as much per receive as is there. The
    // octets stay valid until the next call.
    std::span<const uint8_t> call(std::span<const uint8_t> request);

private:
    // Receives until at least size octets of the reply are there.
    void receiveUpTo(size_t size);

    int fd_ = -1;
    std::vector<uint8_t> buffer_;
    size_t used_ = 0;
};

// The GIOP message at octets (at least 12): its whole size, header
// included, and whether more fragments follow it.
size_t giopMessageSize(const uint8_t* octets);
bool giopMoreFragments(const uint8_t* octets);
inline constexpr size_t kGiopHeaderSize = 12;

// The complete GIOP messages at the start of a stream of octets.
std::vector<std::vector<uint8_t>> splitGiopMessages(std::span<const uint8_t> stream);

}  // namespace quorvel::bench
