// The log file: timestamped lines and hex dumps, appended and flushed at
// once so that the log is complete even when the program dies.
#include "orb/base/orb_log.hpp"

#include "orb/base/orb_system_exception.hpp"
#include "orb/base/orb_wire_text.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace quorvel::orb {

void OrbLog::start(const std::string& path, const std::string& firstLine) {
    std::lock_guard lock(mutex_);
    if (out_.is_open()) {
        out_.close();
        open_ = false;
    }
    out_.clear();
    out_.open(path, std::ios::out | std::ios::app);
    if (!out_.is_open()) {
        out_.clear();
        throwSystemException(SystemExceptionKind::PERSIST_STORE, 0, CompletionStatus::No,
                             "cannot open the log file \"" + path + "\" for appending");
    }
    path_ = path;
    open_ = true;
    out_ << orbTimestamp() << ' ' << firstLine << '\n';
    out_.flush();
}

void OrbLog::line(const std::string& text) {
    std::lock_guard lock(mutex_);
    if (!out_.is_open()) {
        return;
    }
    // One line whatever the text holds: it may quote what a peer sent.
    out_ << orbTimestamp() << ' ' << escapedControlText(text) << '\n';
    out_.flush();
}

void OrbLog::hexDump(const std::string& title, const uint8_t* data, size_t size) {
    std::lock_guard lock(mutex_);
    if (!out_.is_open()) {
        return;
    }
    out_ << orbTimestamp() << ' ' << escapedControlText(title) << '\n';
    constexpr size_t kPerLine = 16;
    for (size_t offset = 0; offset < size; offset += kPerLine) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "  %04zX  ", offset);
        std::string text = buffer;
        std::string printable;
        for (size_t i = 0; i < kPerLine; ++i) {
            if (offset + i < size) {
                const uint8_t octet = data[offset + i];
                std::snprintf(buffer, sizeof buffer, "%02X", static_cast<unsigned>(octet));
                text += buffer;
                printable += (octet >= 0x20 && octet < 0x7F) ? static_cast<char>(octet) : '.';
            } else {
                text += "  ";  // keeps the text column of a short last line in place
            }
            if (i + 1 < kPerLine) {
                text += ' ';
            }
        }
        out_ << text << "  " << printable << '\n';
    }
    out_.flush();
}

std::string orbTimestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(millis.count()));
    return std::string(date) + fraction;
}

}  // namespace quorvel::orb
