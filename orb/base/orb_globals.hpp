// The library's process-wide services: the log, ORB start, and the error
// operations that every error trap calls.
#pragma once

#include "orb/base/orb_log.hpp"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace quorvel::orb {

class OrbCore;
class cOrbException;

// Shows an error to the user: number, source and description.
using OrbErrorPresenter =
    std::function<void(int32_t number, const std::string& source, const std::string& description)>;

class OrbGlobals {
public:
    // The one instance of the process, made on first use.
    static OrbGlobals& instance();

    // Starts the log. A file that cannot be opened writes one warning line
    // to standard error and leaves the ORB without a log.
    void startLog(const std::string& logPath, const std::string& firstLine);
    OrbLog& log() { return log_; }

    // Starts an ORB. Arguments, in order:
    //   orbId        name of the ORB, free text ("" is fine);
    //   defaultHost  host of corbaloc addresses that give none ("" = localhost);
    //   defaultPort  port of corbaloc addresses that give none ("0" or "" = 2809);
    //   maxGiop      highest GIOP version, major * 256 + minor (258 = 1.2);
    //   charCodeSet  char code set for references that offer none:
    //                "" or "ISO-8859-1", or "UTF-8";
    //   logOptions   "" or "hexdump" (hex dumps of every message);
    //   logPath      log file; started here (as startLog does) unless a log
    //                already runs;
    //   deadlineMs   deadline of every call in ms, 0 = 60000.
    // Raises BAD_PARAM for values it cannot use.
    std::shared_ptr<OrbCore> initOrb(const std::string& orbId, const std::string& defaultHost,
                                     const std::string& defaultPort, int32_t maxGiop,
                                     const std::string& charCodeSet, const std::string& logOptions,
                                     const std::string& logPath, int32_t deadlineMs);

    // Adds label to the pending error as reraise does, logs it and hands it
    // to the presenter. Returns normally. Call it in a catch block.
    void showError(const std::string& label);
    // nullptr restores the default presenter, one line to standard error.
    void setErrorPresenter(OrbErrorPresenter presenter);

    [[noreturn]] void raiseError(int32_t number, const std::string& description,
                                 const std::string& source);

    // Rethrows the error being handled with label joined in front of its
    // source and post appended to its description. Any other C++ exception
    // becomes an OrbError with its own number. Call it in a catch block.
    [[noreturn]] void reraise(const std::string& label, const std::string& post);

    [[noreturn]] void raiseUserException(std::shared_ptr<cOrbException> exception);
    // The first argument is the completion status (0 yes, 1 no, 2 maybe).
    [[noreturn]] void raiseUnknownUserException(int32_t completed, int32_t minor,
                                                const std::string& message);  // UNKNOWN
    [[noreturn]] void raiseBadLength(int32_t completed, int32_t minor,
                                     const std::string& message);  // BAD_PARAM
    [[noreturn]] void raiseBoundExceeded(int32_t completed, int32_t minor,
                                         const std::string& message);  // MARSHAL
    int32_t minorUnknownUserException() const;
    int32_t minorBoundExceeded() const;

    // Keeps a copy of the error being handled; it stays pending. The save
    // is the calling thread's own.
    void saveError();
    // Makes the saved copy the pending error: rethrows it and ends the save.
    [[noreturn]] void restoreError();
    // Ends the save without raising: the saved error is dropped.
    void dropSavedError();
    bool isSavedSystemError() const;
    // Code of OBJECT_NOT_EXIST, which a server that knows no object key
    // answers; compare with the number OR 0x80040000.
    int32_t retryErrorCode() const;
    // Number of the error being handled (as reraise would report it).
    int32_t pendingErrorNumber() const;

private:
    OrbGlobals() = default;

    mutable std::mutex mutex_;
    OrbLog log_;
    OrbErrorPresenter presenter_;
};

}  // namespace quorvel::orb
