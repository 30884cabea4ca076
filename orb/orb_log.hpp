// The ORB's log file: one line per request and per error, appended.
#pragma once

#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>

class OrbLog {
public:
    // Opens path for appending and writes firstLine with a timestamp.
    // Raises PERSIST_STORE when the file cannot be opened.
    void start(const std::string& path, const std::string& firstLine);
    bool active() const;
    const std::string& path() const { return path_; }

    // One line, prefixed with a timestamp; nothing when not started.
    void line(const std::string& text);
    // A titled hex dump of octets, 16 per line.
    void hexDump(const std::string& title, const uint8_t* data, size_t size);

private:
    mutable std::mutex mutex_;
    std::ofstream out_;
    std::string path_;
};

// "2026-12-30 04:50:50.402"
std::string orbTimestamp();
