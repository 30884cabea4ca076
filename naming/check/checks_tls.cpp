// The TLS group: the target is read from the root's reference (the ssliop
// addresses it was reached at, its IOR's security components; for a root
// reached by corbaloc, the work context's IOR, which the server made),
// then judged by tls_probes.cpp on connections of the probes' own.
#include "naming/check/check_functions.hpp"

#include "naming/check/check_scope.hpp"
#include "naming/check/tls_probes.hpp"
#include "naming/proxies/nm_context.hpp"
#include "orb/api/orb_object_ref.hpp"

namespace quorvel::naming::check {

namespace {

using Probe = CheckOutcome (*)(const TlsTarget&);

std::shared_ptr<orb::OrbObjectRef> referenceOf(c_NmContext& context) {
    std::shared_ptr<orb::OrbObjectRef> ref = context.getObjRef();
    if (!ref) throw std::runtime_error("the context proxy holds no reference");
    return ref;
}

CheckOutcome judged(CheckScope& s, Probe probe) {
    s.step("read the root's reference", "its TLS addresses and security components");
    const auto root = referenceOf(s.root());
    std::vector<orb::CorbalocAddress> reachedAt;
    orb::Ior ior;
    if (root->typeId().empty()) {
        // A corbaloc root: its addresses, and the server's own reference.
        reachedAt = orb::parseCorbaloc("corbaloc:" + root->corbalocAddress() + "/-").addresses;
        ior = referenceOf(s.work())->toIor();
    } else {
        ior = root->toIor();
    }
    std::string why;
    std::optional<TlsTarget> target = tlsTargetOf(ior, reachedAt, why);
    if (!target) return skipped(why);
    target->timeout = s.settings().callDeadline;
    s.step("the probes' own connections to " + std::to_string(target->tlsEndpoints.size()) +
               " TLS address(es)",
           "an answer within " + std::to_string(target->timeout.count()) + " ms each");
    return probe(*target);
}

}  // namespace

CheckOutcome checkTlsPlainRefused(CheckScope& s) { return judged(s, probePlainRefused); }
CheckOutcome checkTlsClientCertEnforced(CheckScope& s) {
    return judged(s, probeClientCertEnforced);
}
CheckOutcome checkTlsProtocolMinimum(CheckScope& s) { return judged(s, probeProtocolMinimum); }
CheckOutcome checkTlsCertificateHost(CheckScope& s) { return judged(s, probeCertificateHost); }
CheckOutcome checkTlsForwardSecrecy(CheckScope& s) { return judged(s, probeForwardSecrecy); }

}  // namespace quorvel::naming::check
