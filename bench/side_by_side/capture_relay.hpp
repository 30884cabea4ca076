// Captures the octets a client sends: a loopback port that forwards one
// connection to the server and back, keeping what the client wrote.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorvel::bench {

class CaptureRelay {
public:
    // Listens on 127.0.0.1 at a free port; the connection it accepts is
    // forwarded to 127.0.0.1:serverPort.
    explicit CaptureRelay(uint16_t serverPort);
    ~CaptureRelay();
    CaptureRelay(const CaptureRelay&) = delete;
    CaptureRelay& operator=(const CaptureRelay&) = delete;

    uint16_t port() const { return port_; }
    // The last whole GIOP Request the client sent; throws when none came.
    std::vector<uint8_t> lastRequest() const;

private:
    void pump();

    uint16_t serverPort_;
    uint16_t port_ = 0;
    int listener_ = -1;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<uint8_t> sent_;
    std::string failure_;
    std::thread thread_;
};

}  // namespace quorvel::bench
