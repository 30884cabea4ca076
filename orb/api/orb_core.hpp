// The ORB: turns object texts into objects, and owns what every call
// shares (settings, the call deadline, the connections and the clock, in
// OrbRuntime).
// One ORB may be called from any number of threads at once.
#pragma once

#include "orb/invocation/orb_runtime.hpp"
#include "orb/invocation/orb_settings.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace quorvel::orb {

class cOrbObject;

// Numbers of OrbCore::setOption.
namespace OrbCoreOption {
inline constexpr int32_t kDefaults = 0;   // deadline 60 s, no hex dumps, 32 MiB
inline constexpr int32_t kHexDumpOn = 1;  // log every message in hex
inline constexpr int32_t kHexDumpOff = 2;
inline constexpr int32_t kNoDeadline = 3;  // calls wait as long as it takes
// 100 and above: the deadline of every call in milliseconds.
inline constexpr int32_t kMinDeadlineMs = 100;
// 11 to 99: at most n - 10 connections per endpoint (26, sixteen, is the
// default).
inline constexpr int32_t kConnectionsPerEndpointBase = 10;
inline constexpr int32_t kMostConnectionsOption =
    kConnectionsPerEndpointBase + static_cast<int32_t>(kMostConnectionsPerEndpoint);
// -1 to -2047: the largest message accepted, in MiB (-32 is the default).
inline constexpr int32_t kLargestMessageMiB = -1;
// -10000 - s, s from 1 to 86400: connections unused for s seconds are
// closed (-10060, a minute, is the default); -10000: kept until the ORB ends.
inline constexpr int32_t kIdleSecondsBase = -10000;
inline constexpr int32_t kLongestIdleSeconds = 86400;
}  // namespace OrbCoreOption

class OrbCore : public std::enable_shared_from_this<OrbCore> {
public:
    // clock: what the deadlines of its calls fall on; none, the steady
    // clock (tests give a virtual one).
    static std::shared_ptr<OrbCore> create(OrbSettings settings = {},
                                           std::shared_ptr<const OrbClock> clock = nullptr);
    ~OrbCore();

    // "IOR:...", "corbaloc:..." or "corbaname:..." to an object. IOR and
    // corbaloc never touch the network; a corbaname URL with a name is
    // resolved at once (see resolveCorbaname). Raises BAD_PARAM for text it
    // cannot read.
    std::shared_ptr<cOrbObject> stringToObject(const std::string& text);

    // See OrbCoreOption; other numbers raise BAD_PARAM.
    void setOption(int32_t number);

    OrbSettings settings() const;
    // What requests on this ORB's references share.
    const std::shared_ptr<OrbRuntime>& runtime() const { return runtime_; }

private:
    OrbCore(OrbSettings settings, std::shared_ptr<const OrbClock> clock);

    std::shared_ptr<OrbRuntime> runtime_;
};

}  // namespace quorvel::orb
