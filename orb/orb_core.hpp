// The ORB: turns object texts into objects and holds what every call
// shares: settings, the call deadline and the connections.
#pragma once

#include "giop_message.hpp"
#include "orb_stream.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class cOrbObject;
class ConnectionPool;

struct OrbSettings {
    std::string orbId;
    std::string defaultHost = "localhost";  // corbaloc addresses without host
    uint16_t defaultPort = 2809;            // corbaloc addresses without port
    uint8_t maxGiopMinor = 2;               // highest GIOP 1.x spoken
    // Char code set for references that offer none (GIOP 1.1 and later).
    CharCodeSet fallbackCharCodeSet = CharCodeSet::Latin1;
    bool hexDump = false;                 // hex dumps of messages in the log
    std::chrono::milliseconds deadline{60000};  // of every call; 0 = none
    // The most one reply may cost, fragments counted with their headers.
    size_t maxMessageSize = giop::kDefaultMaxMessageSize;
};

// Numbers of OrbCore::setOption.
namespace OrbCoreOption {
inline constexpr int32_t kDefaults = 0;     // deadline 60 s, no hex dumps, 32 MiB
inline constexpr int32_t kHexDumpOn = 1;    // log every message in hex
inline constexpr int32_t kHexDumpOff = 2;
inline constexpr int32_t kNoDeadline = 3;   // calls wait as long as it takes
// 100 and above: the deadline of every call in milliseconds.
inline constexpr int32_t kMinDeadlineMs = 100;
// -1 to -2047: the largest message accepted, in MiB (-32 is the default).
inline constexpr int32_t kLargestMessageMiB = -1;
}  // namespace OrbCoreOption

class OrbCore : public std::enable_shared_from_this<OrbCore> {
public:
    static std::shared_ptr<OrbCore> create(OrbSettings settings = {});
    ~OrbCore();

    // "IOR:...", "corbaloc:..." or "corbaname:..." to an object. IOR and
    // corbaloc never touch the network; a corbaname URL with a name is
    // resolved at once (see resolveCorbaname). Raises BAD_PARAM for text it
    // cannot read.
    std::shared_ptr<cOrbObject> stringToObject(const std::string& text);

    // See OrbCoreOption; other numbers raise BAD_PARAM.
    void setOption(int32_t number);

    OrbSettings settings() const;
    ConnectionPool& connections() { return *connections_; }

private:
    explicit OrbCore(OrbSettings settings);

    mutable std::mutex mutex_;
    OrbSettings settings_;
    std::unique_ptr<ConnectionPool> connections_;
};
