// OrbGlobals::initOrb: the ORB's start-up arguments turned into settings.
#include "orb/api/orb_core.hpp"
#include "orb/base/orb_globals.hpp"
#include "orb/base/orb_system_exception.hpp"

#include <charconv>

namespace quorvel::orb {

namespace {

[[noreturn]] void badArgument(const std::string& what) {
    throwSystemException(SystemExceptionKind::BAD_PARAM, OrbMinor::kBadOption, CompletionStatus::No,
                         what);
}

uint16_t parsePort(const std::string& text) {
    if (text.empty() || text == "0") return 2809;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > 65535) {
        badArgument("\"" + text + "\" is not a port number");
    }
    return static_cast<uint16_t>(value);
}

}  // namespace

std::shared_ptr<OrbCore> OrbGlobals::initOrb(const std::string& orbId,
                                             const std::string& defaultHost,
                                             const std::string& defaultPort, int32_t maxGiop,
                                             const std::string& charCodeSet,
                                             const std::string& logOptions,
                                             const std::string& logPath, int32_t deadlineMs) {
    try {
        OrbSettings settings;
        settings.orbId = orbId;
        if (!defaultHost.empty()) settings.defaultHost = defaultHost;
        settings.defaultPort = parsePort(defaultPort);
        if (maxGiop >> 8 != 1 || (maxGiop & 0xff) > 2) {
            badArgument("GIOP version " + std::to_string(maxGiop >> 8) + "." +
                        std::to_string(maxGiop & 0xff) + " is not spoken by this ORB");
        }
        settings.maxGiopMinor = static_cast<uint8_t>(maxGiop & 0xff);
        if (charCodeSet == "UTF-8") {
            settings.fallbackCharCodeSet = CharCodeSet::Utf8;
        } else if (!charCodeSet.empty() && charCodeSet != "ISO-8859-1") {
            badArgument("unknown char code set \"" + charCodeSet + "\"");
        }
        if (logOptions == "hexdump") {
            settings.hexDump = true;
        } else if (!logOptions.empty()) {
            badArgument("unknown log option \"" + logOptions + "\"");
        }
        if (deadlineMs < 0) badArgument("a negative call deadline");
        if (deadlineMs > 0) settings.deadline = std::chrono::milliseconds(deadlineMs);
        // TLS from QUORVEL_TLS_* until a program gives its own settings
        // (the command line's options, already resolved the same way).
        settings.tls = resolveTlsSettings({});
        if (!logPath.empty() && !log_.active()) startLog(logPath, "ORB " + orbId + " started");
        return OrbCore::create(std::move(settings));
    } catch (...) {
        reraise("initOrb", "");
    }
}

}  // namespace quorvel::orb
