// What every command shares: the options common to all of them, the ORB
// started from them, and the root context found as the console finds it.
#pragma once

#include "naming/locate/nm_service_locator.hpp"
#include "orb/transport/tls_settings.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

namespace quorvel::naming {
class c_NmContext;
class c_NmContextExt;
}  // namespace quorvel::naming
namespace quorvel::orb {
class OrbCore;
class TlsContext;
class cOrbObject;
}  // namespace quorvel::orb

namespace quorvel::naming::cli {

struct CliOptions {
    std::string ns;  // empty: QUORVEL_NS, else localhost:2809
    std::string giop = "1.2";
    int32_t timeoutMs = kNameServiceDeadlineMs;
    bool json = false;
    bool quiet = false;  // only the essential datum (CommandOutput::quiet)
    std::string logFile;
    bool hexDump = false;
    // As given by --tls-*; resolved with QUORVEL_TLS_* (applyTlsOptions)
    // before the command runs.
    orb::TlsSettings tls;
    // Made from tls by applyTlsOptions when tls configures anything; the
    // sessions' ORBs use it.
    std::shared_ptr<const orb::TlsContext> tlsContext;
};

// Completes the TLS settings from the environment and refuses a named file
// that is missing, unreadable, holds no PEM object or that OpenSSL cannot
// load (CliUsageError naming it), before anything is sent. When verification is off, says so on
// err.
void applyTlsOptions(CliOptions& options, std::ostream& err);

class CliSession {
public:
    // Starts the log (when asked) and the ORB. Raises CliUsageError for a
    // target that cannot be one.
    explicit CliSession(const CliOptions& options);

    const CliOptions& options() const { return options_; }
    orb::OrbCore& orb() { return *orb_; }
    const std::shared_ptr<orb::OrbCore>& orbPtr() const { return orb_; }

    // Any object text (IOR, corbaloc, corbaname) to an object.
    std::shared_ptr<orb::cOrbObject> toObject(const std::string& text);
    // The root context: the direct URL, then "INIT" where the target has one.
    std::shared_ptr<c_NmContext> root();
    // The root as extended context, through the URL of the context found.
    std::shared_ptr<c_NmContextExt> rootExt();
    // The context bound under the stringified name; the root for "".
    std::shared_ptr<c_NmContext> contextAt(const std::string& name);

private:
    CliOptions options_;
    std::shared_ptr<orb::OrbCore> orb_;
    NmServiceLocator locator_;
    bool named_ = false;  // the locator's URL names the context found
};

}  // namespace quorvel::naming::cli
