// The ORB's log file: one line per request and per error, appended.
#pragma once

#include <atomic>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>

namespace quorvel::orb {

class OrbLog {
public:
    // Opens path for appending and writes firstLine with a timestamp.
    // Raises PERSIST_STORE when the file cannot be opened.
    void start(const std::string& path, const std::string& firstLine);
    // Cheap enough to ask before each line: callers build a line's text
    // only when it will be written.
    bool active() const { return open_.load(std::memory_order_relaxed); }
    const std::string& path() const { return path_; }

    // One line, prefixed with a timestamp; nothing when not started.
    void line(const std::string& text);
    // A titled hex dump of octets, 16 per line.
    void hexDump(const std::string& title, const uint8_t* data, size_t size);

private:
    mutable std::mutex mutex_;
    std::ofstream out_;
    std::string path_;
    std::atomic<bool> open_{false};
};

// "2026-12-30 04:50:50.402"
std::string orbTimestamp();

}  // namespace quorvel::orb
