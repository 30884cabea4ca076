// The process-wide error operations and the log. initOrb is with the ORB
// core.
#include "orb/base/orb_globals.hpp"

#include "orb/base/orb_interfaces.hpp"
#include "orb/base/orb_system_exception.hpp"

#include <iostream>
#include <new>
#include <stdexcept>
#include <utility>

namespace quorvel::orb {

namespace {

// The error being handled as an OrbError; any other C++ exception becomes an
// OrbError with a number of its own.
std::exception_ptr asOrbError(std::exception_ptr pending) {
    if (!pending) {
        return std::make_exception_ptr(OrbSystemException(
            SystemExceptionKind::INTERNAL, 0, CompletionStatus::No, "no error is pending"));
    }
    try {
        std::rethrow_exception(pending);
    } catch (const OrbError&) {
        return pending;
    } catch (const std::out_of_range& e) {
        return std::make_exception_ptr(OrbError(OrbErrorNumber::kRangeError, {},
                                                std::string("Index out of range: ") + e.what()));
    } catch (const std::bad_alloc&) {
        return std::make_exception_ptr(OrbError(OrbErrorNumber::kOutOfMemory, {}, "Out of memory"));
    } catch (const std::exception& e) {
        return std::make_exception_ptr(OrbError(OrbErrorNumber::kStandardError, {}, e.what()));
    } catch (...) {
        return std::make_exception_ptr(
            OrbError(OrbErrorNumber::kUnknownError, {}, "Unknown error"));
    }
}

CompletionStatus completionFrom(int32_t completed) {
    switch (completed) {
    case 0: return CompletionStatus::Yes;
    case 1: return CompletionStatus::No;
    default: return CompletionStatus::Maybe;
    }
}

std::string sourceAndDescription(const std::string& source, const std::string& description) {
    return source.empty() ? description : source + ": " + description;
}

}  // namespace

OrbGlobals& OrbGlobals::instance() {
    static OrbGlobals globals;
    return globals;
}

void OrbGlobals::startLog(const std::string& logPath, const std::string& firstLine) {
    // The log is an aid: a file that cannot be opened costs a warning, not
    // the program.
    try {
        log_.start(logPath, firstLine);
    } catch (const OrbError& error) {
        std::cerr << "Warning: " << error.description() << "; going on without a log" << std::endl;
    }
}

void OrbGlobals::showError(const std::string& label) {
    int32_t number = 0;
    std::string source = label;
    std::string description = "No error is pending";
    if (const std::exception_ptr pending = std::current_exception()) {
        const std::exception_ptr error = asOrbError(pending);
        try {
            std::rethrow_exception(error);
        } catch (OrbError& e) {
            e.addInfos(label, {});
            number = e.number();
            source = e.source();
            description = e.description();
        }
    }
    if (log_.active()) {
        log_.line("ERROR " + orbHexText(static_cast<uint32_t>(number)) + " " +
                  sourceAndDescription(source, description));
    }

    OrbErrorPresenter presenter;
    {
        std::lock_guard lock(mutex_);
        presenter = presenter_;
    }
    if (presenter) {
        presenter(number, source, description);
    } else {
        std::cerr << "Error " << number << ": " << sourceAndDescription(source, description)
                  << std::endl;
    }
}

void OrbGlobals::setErrorPresenter(OrbErrorPresenter presenter) {
    std::lock_guard lock(mutex_);
    presenter_ = std::move(presenter);
}

void OrbGlobals::raiseError(int32_t number, const std::string& description,
                            const std::string& source) {
    throw OrbError(number, source, description);
}

void OrbGlobals::reraise(const std::string& label, const std::string& post) {
    // An OrbError goes on as the same object, keeping its dynamic type;
    // anything else goes on converted.
    try {
        std::rethrow_exception(asOrbError(std::current_exception()));
    } catch (OrbError& e) {
        e.addInfos(label, post);
        throw;
    }
}

void OrbGlobals::raiseUserException(std::shared_ptr<cOrbException> exception) {
    if (!exception) {
        throwSystemException(SystemExceptionKind::INTERNAL, 0, CompletionStatus::No,
                             "raiseUserException: no exception object");
    }
    throw OrbUserException(std::move(exception));
}

void OrbGlobals::raiseUnknownUserException(int32_t completed, int32_t minor,
                                           const std::string& message) {
    throwSystemException(SystemExceptionKind::UNKNOWN, static_cast<uint32_t>(minor),
                         completionFrom(completed), message);
}

void OrbGlobals::raiseBadLength(int32_t completed, int32_t minor, const std::string& message) {
    throwSystemException(SystemExceptionKind::BAD_PARAM, static_cast<uint32_t>(minor),
                         completionFrom(completed), message);
}

void OrbGlobals::raiseBoundExceeded(int32_t completed, int32_t minor, const std::string& message) {
    throwSystemException(SystemExceptionKind::MARSHAL, static_cast<uint32_t>(minor),
                         completionFrom(completed), message);
}

int32_t OrbGlobals::minorUnknownUserException() const {
    return static_cast<int32_t>(OrbMinor::kUnlistedUserException);
}

int32_t OrbGlobals::minorBoundExceeded() const {
    return static_cast<int32_t>(OrbMinor::kBoundExceeded);
}

namespace {

// The saved error of this thread: a save belongs to the caller that made
// it, whatever other threads handle meanwhile.
std::exception_ptr& savedError() {
    thread_local std::exception_ptr saved;
    return saved;
}

}  // namespace

void OrbGlobals::saveError() {
    const std::exception_ptr error = asOrbError(std::current_exception());
    std::exception_ptr copy;
    try {
        std::rethrow_exception(error);
    } catch (const OrbError& e) {
        copy = e.copy();
    }
    savedError() = std::move(copy);
}

void OrbGlobals::restoreError() {
    std::exception_ptr saved = std::exchange(savedError(), nullptr);
    if (!saved) {
        throwSystemException(SystemExceptionKind::INTERNAL, 0, CompletionStatus::No,
                             "restoreError: no error is saved");
    }
    std::rethrow_exception(saved);
}

void OrbGlobals::dropSavedError() { savedError() = nullptr; }

bool OrbGlobals::isSavedSystemError() const {
    const std::exception_ptr saved = savedError();
    if (!saved) {
        return false;
    }
    try {
        std::rethrow_exception(saved);
    } catch (const OrbSystemException&) {
        return true;
    } catch (const OrbError&) {
        return false;
    }
}

int32_t OrbGlobals::retryErrorCode() const {
    return static_cast<int32_t>(SystemExceptionKind::OBJECT_NOT_EXIST);
}

int32_t OrbGlobals::pendingErrorNumber() const {
    const std::exception_ptr pending = std::current_exception();
    if (!pending) {
        return 0;
    }
    try {
        std::rethrow_exception(asOrbError(pending));
    } catch (const OrbError& e) {
        return e.number();
    }
}

}  // namespace quorvel::orb
