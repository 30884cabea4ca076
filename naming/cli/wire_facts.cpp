#include "naming/cli/wire_facts.hpp"

#include "naming/cli/cli_session.hpp"
#include "orb/api/orb_core.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/invocation/orb_request.hpp"

namespace quorvel::naming::cli {

WireFacts wireFacts(CliSession& session, orb::OrbObjectRef& target) {
    WireFacts facts;
    // The char code set is fixed when a request is made.
    const orb::CharCodeSet codeSet =
        target.createRequest("_non_existent", 0)->argStream().charCodeSet();
    facts.charCodeSet = codeSet == orb::CharCodeSet::Utf8 ? "UTF-8" : "ISO-8859-1";
    // The version requests speak: that of the first address.
    const orb::InvocationTarget now = target.currentTarget();
    const std::vector<orb::TargetAddress>& addresses =
        now.routeFor(session.orb().settings().tls.trustAnchorsGiven()).addresses;
    if (!addresses.empty()) {
        const orb::TargetAddress& address = addresses.front();
        facts.host = address.endpoint.host;
        facts.port = address.endpoint.port;
        facts.giop =
            std::to_string(address.major) + "." +
            std::to_string(target.giopMinorFor(address, session.orb().settings().maxGiopMinor));
    }
    return facts;
}

}  // namespace quorvel::naming::cli
