#include "naming/cli/cli_session.hpp"

#include "naming/cli/cli_target.hpp"
#include "naming/cli/string_names.hpp"
#include "naming/locate/required_object.hpp"
#include "naming/proxies/m_nm_context.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/proxies/nm_context_ext.hpp"
#include "orb/api/orb_core.hpp"
#include "orb/base/orb_globals.hpp"
#include "orb/transport/tls_context.hpp"

#include <ostream>

namespace quorvel::naming::cli {

void applyTlsOptions(CliOptions& options, std::ostream& err) {
    options.tls = orb::resolveTlsSettings(options.tls);
    try {
        // Loading the files once finds what only OpenSSL can tell (a wrong
        // pass phrase, a key of another certificate) before anything is sent.
        if (options.tls.configured()) options.tlsContext = orb::TlsContext::create(options.tls);
    } catch (const orb::TlsFileError& error) {
        throw CliUsageError(error.problem());
    }
    if (options.tls.insecure) {
        err << "quorvel-cli: warning: TLS verification is off (--tls-insecure or "
            << orb::kTlsInsecureVariable << "=1): " << orb::kTlsInsecureConsequence << std::endl;
    }
}

CliSession::CliSession(const CliOptions& options)
    : options_(options),
      locator_([this](const std::string& text) { return orb_->stringToObject(text); }) {
    const NameServerTarget target = nameServerTarget(chosenTarget(options_.ns), options_.giop);
    orb::OrbGlobals& globals = orb::OrbGlobals::instance();
    // The log is started here, once, so that a path that cannot be opened
    // is warned about once; initOrb gets no path of its own.
    if (!options_.logFile.empty()) globals.startLog(options_.logFile, "Starting quorvel-cli");
    orb_ = globals.initOrb("", "", "0", 258, "", options_.hexDump ? "hexdump" : "", "",
                           options_.timeoutMs);
    orb_->runtime()->settings().update(
        [this](orb::OrbSettings& settings) { settings.tls = options_.tls; });
    if (options_.tlsContext) orb_->runtime()->useTlsContext(options_.tlsContext);
    locator_.aim(target.nameServiceUrl, target.initUrl);
}

std::shared_ptr<orb::cOrbObject> CliSession::toObject(const std::string& text) {
    return orb_->stringToObject(text);
}

std::shared_ptr<c_NmContext> CliSession::root() { return locator_.getNmRootContext(); }

std::shared_ptr<c_NmContextExt> CliSession::rootExt() {
    if (!named_) {
        locator_.nameFoundContext(root());
        named_ = true;
    }
    return locator_.getNmRootContextExt();
}

std::shared_ptr<c_NmContext> CliSession::contextAt(const std::string& name) {
    const std::shared_ptr<c_NmContext> top = root();
    if (name.empty()) return top;
    return m_NmContext::narrow(requiredObject(top).resolve(toNameSeq(name)));
}

}  // namespace quorvel::naming::cli
