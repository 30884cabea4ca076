#include "orb_core.hpp"

#include "orb_connection.hpp"
#include "orb_corbaname.hpp"
#include "orb_generic_object.hpp"
#include "orb_globals.hpp"
#include "orb_ior.hpp"
#include "orb_object_ref.hpp"
#include "orb_system_exception.hpp"
#include "orb_url.hpp"

std::shared_ptr<OrbCore> OrbCore::create(OrbSettings settings) {
    return std::shared_ptr<OrbCore>(new OrbCore(std::move(settings)));
}

OrbCore::OrbCore(OrbSettings settings)
    : settings_(std::move(settings)), connections_(std::make_unique<ConnectionPool>()) {}

OrbCore::~OrbCore() = default;

OrbSettings OrbCore::settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

std::shared_ptr<cOrbObject> OrbCore::stringToObject(const std::string& text) {
    try {
        const OrbSettings settings = this->settings();
        if (startsWithIgnoringCase(text, "IOR:")) {
            Ior ior = iorFromString(text);
            if (ior.isNil()) return nullptr;
            return std::make_shared<OrbGenericObject>(
                OrbObjectRef::fromIor(shared_from_this(), std::move(ior)));
        }
        if (startsWithIgnoringCase(text, "corbaloc:")) {
            return std::make_shared<OrbGenericObject>(OrbObjectRef::fromCorbaloc(
                shared_from_this(),
                parseCorbaloc(text, settings.defaultHost, settings.defaultPort)));
        }
        if (startsWithIgnoringCase(text, "corbaname:")) {
            auto ref = resolveCorbaname(
                shared_from_this(),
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
        std::lock_guard lock(mutex_);
        if (number == OrbCoreOption::kDefaults) {
            settings_.deadline = OrbSettings{}.deadline;
            settings_.hexDump = false;
            settings_.maxMessageSize = OrbSettings{}.maxMessageSize;
        } else if (number == OrbCoreOption::kHexDumpOn) {
            settings_.hexDump = true;
        } else if (number == OrbCoreOption::kHexDumpOff) {
            settings_.hexDump = false;
        } else if (number == OrbCoreOption::kNoDeadline) {
            settings_.deadline = std::chrono::milliseconds(0);
        } else if (number >= OrbCoreOption::kMinDeadlineMs) {
            settings_.deadline = std::chrono::milliseconds(number);
        } else if (number <= OrbCoreOption::kLargestMessageMiB &&
                   -int64_t{number} * 1024 * 1024 <= int64_t{giop::kLargestMaxMessageSize}) {
            settings_.maxMessageSize = static_cast<size_t>(-int64_t{number}) * 1024 * 1024;
        } else {
            throwSystemException(SystemExceptionKind::BAD_PARAM, OrbMinor::kBadOption,
                                 CompletionStatus::No,
                                 "unknown ORB option " + std::to_string(number));
        }
    } catch (...) {
        OrbGlobals::instance().reraise("setOption", "");
    }
}
