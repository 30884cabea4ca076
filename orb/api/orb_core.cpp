#include "orb/api/orb_core.hpp"

#include "orb/api/orb_corbaname.hpp"
#include "orb/api/orb_generic_object.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/api/orb_url.hpp"
#include "orb/base/orb_globals.hpp"
#include "orb/base/orb_system_exception.hpp"
#include "orb/giop/orb_ior.hpp"

namespace quorvel::orb {

std::shared_ptr<OrbCore> OrbCore::create(OrbSettings settings,
                                         std::shared_ptr<const OrbClock> clock) {
    return std::shared_ptr<OrbCore>(new OrbCore(std::move(settings), std::move(clock)));
}

OrbCore::OrbCore(OrbSettings settings, std::shared_ptr<const OrbClock> clock)
    : runtime_(std::make_shared<OrbRuntime>(std::move(settings),
                                            clock ? std::move(clock) : OrbClock::steady())) {}

OrbCore::~OrbCore() = default;

OrbSettings OrbCore::settings() const { return *runtime_->settings().snapshot(); }

std::shared_ptr<cOrbObject> OrbCore::stringToObject(const std::string& text) {
    try {
        const OrbSettings settings = this->settings();
        if (startsWithIgnoringCase(text, "IOR:")) {
            Ior ior = iorFromString(text);
            if (ior.isNil()) return nullptr;
            return std::make_shared<OrbGenericObject>(
                OrbObjectRef::fromIor(shared_from_this(), runtime_, std::move(ior)));
        }
        if (startsWithIgnoringCase(text, "corbaloc:")) {
            return std::make_shared<OrbGenericObject>(OrbObjectRef::fromCorbaloc(
                shared_from_this(), runtime_,
                parseCorbaloc(text, settings.defaultHost, settings.defaultPort)));
        }
        if (startsWithIgnoringCase(text, "corbaname:")) {
            auto ref =
                resolveCorbaname(shared_from_this(), runtime_,
                                 parseCorbaname(text, settings.defaultHost, settings.defaultPort));
            if (!ref) return nullptr;
            return std::make_shared<OrbGenericObject>(std::move(ref));
        }
        throwSystemException(SystemExceptionKind::BAD_PARAM, OrbMinor::kBadUrl,
                             CompletionStatus::No,
                             text.empty() ? std::string("no object text given")
                                          : "\"" + text +
                                                "\" is neither an IOR nor a corbaloc or "
                                                "corbaname URL");
    } catch (...) {
        OrbGlobals::instance().reraise("stringToObject", "");
    }
}

void OrbCore::setOption(int32_t number) {
    try {
        const auto change = [number](OrbSettings& settings) {
            if (number == OrbCoreOption::kDefaults) {
                settings.deadline = OrbSettings{}.deadline;
                settings.hexDump = false;
                settings.maxMessageSize = OrbSettings{}.maxMessageSize;
                settings.connectionsPerEndpoint = OrbSettings{}.connectionsPerEndpoint;
                settings.idleTime = OrbSettings{}.idleTime;
            } else if (number == OrbCoreOption::kHexDumpOn) {
                settings.hexDump = true;
            } else if (number == OrbCoreOption::kHexDumpOff) {
                settings.hexDump = false;
            } else if (number == OrbCoreOption::kNoDeadline) {
                settings.deadline = std::chrono::milliseconds(0);
            } else if (number > OrbCoreOption::kConnectionsPerEndpointBase &&
                       number <= OrbCoreOption::kMostConnectionsOption) {
                settings.connectionsPerEndpoint =
                    static_cast<size_t>(number - OrbCoreOption::kConnectionsPerEndpointBase);
            } else if (number >= OrbCoreOption::kMinDeadlineMs) {
                settings.deadline = std::chrono::milliseconds(number);
            } else if (number <= OrbCoreOption::kIdleSecondsBase &&
                       number >=
                           OrbCoreOption::kIdleSecondsBase - OrbCoreOption::kLongestIdleSeconds) {
                settings.idleTime = std::chrono::seconds(OrbCoreOption::kIdleSecondsBase - number);
            } else if (number <= OrbCoreOption::kLargestMessageMiB &&
                       -int64_t{number} * 1024 * 1024 <= int64_t{giop::kLargestMaxMessageSize}) {
                settings.maxMessageSize = static_cast<size_t>(-int64_t{number}) * 1024 * 1024;
            } else {
                throwSystemException(SystemExceptionKind::BAD_PARAM, OrbMinor::kBadOption,
                                     CompletionStatus::No,
                                     "unknown ORB option " + std::to_string(number));
            }
        };
        runtime_->settings().update(change);
        runtime_->connections().setIdleTime(runtime_->settings().snapshot()->idleTime);
    } catch (...) {
        OrbGlobals::instance().reraise("setOption", "");
    }
}

}  // namespace quorvel::orb
