#include "naming/check/check_table.hpp"

#include "naming/check/check_functions.hpp"

#include <array>
#include <string>

namespace quorvel::naming::check {

namespace {

const std::array kChecks = {
    Check{"bind.resolve", "bind an object, resolve gives the same reference", checkBindResolve},
    Check{"bind.already-bound", "bind of a bound name raises AlreadyBound, binding kept",
          checkBindAlreadyBound},
    Check{"rebind.object", "rebind replaces an object binding", checkRebindObject},
    Check{"rebind.other-type", "rebind over a context, rebind_context over an object",
          checkRebindOtherType},
    Check{"resolve.missing-node", "resolve a/b/c, b unbound: NotFound missing_node, b/c",
          checkResolveMissingNode},
    Check{"resolve.not-context", "resolve a/b, a an object: NotFound not_context, a/b",
          checkResolveNotContext},
    Check{"resolve.compound", "a name of three components through three contexts",
          checkResolveCompound},
    Check{"unbind.removes", "unbind, then resolve raises NotFound", checkUnbindRemoves},
    Check{"unbind.missing", "unbind of an unbound name raises NotFound", checkUnbindMissing},
    Check{"name.empty", "a name of no components raises InvalidName", checkNameEmpty},
    Check{"name.latin1", "an id with ISO-8859-1 letters keeps its octets", checkNameLatin1},
    Check{"name.long", "an id of 4,096 characters; 32 components through 32 contexts",
          checkNameLong},
    Check{"context.new", "new_context gives a working context bound nowhere", checkContextNew},
    Check{"context.bind-new", "bind_new_context, listed as a context binding", checkContextBindNew},
    Check{"context.bind-context", "bind_context of a new context, resolvable through",
          checkContextBindContext},
    Check{"context.destroy-not-empty", "destroy of a context with a binding raises NotEmpty",
          checkContextDestroyNotEmpty},
    Check{"context.destroy", "destroy, then a call on it raises OBJECT_NOT_EXIST",
          checkContextDestroy},
    Check{"list.all", "list of at least the count: every binding once, with its type",
          checkListAll},
    Check{"list.how-many", "list(n) at most n, the iterator the rest (1, 7, 100)",
          checkListHowMany},
    Check{"list.types", "object and context bindings listed with their types", checkListTypes},
    Check{"iterator.next-one", "next_one until false: every binding once", checkIteratorNextOne},
    Check{"iterator.next-n-zero", "next_n(0) raises BAD_PARAM", checkIteratorNextNZero},
    Check{"iterator.destroy", "after destroy, a call raises OBJECT_NOT_EXIST",
          checkIteratorDestroy},
    Check{"ext.to-string", "to_string escapes / . and \\ with \\", checkExtToString},
    Check{"ext.to-name", "to_name reverses to_string; malformed names raise InvalidName",
          checkExtToName},
    Check{"ext.to-url", "to_url %-escapes; InvalidAddress, InvalidName", checkExtToUrl},
    Check{"ext.resolve-str", "resolve_str gives what resolve gives", checkExtResolveStr},
    Check{"scale.list", "N bindings (--scale) listed in batches of 100, each once", checkScaleList},
    Check{"tls.plain-refused", "a reference that requires TLS: plain IIOP requests refused",
          checkTlsPlainRefused},
    Check{"tls.client-cert-enforced",
          "EstablishTrustInClient required: a TLS client without certificate refused",
          checkTlsClientCertEnforced},
    Check{"tls.protocol-minimum", "TLS 1.0 and 1.1 handshakes refused", checkTlsProtocolMinimum},
    Check{"tls.certificate-host", "the server's certificate names the host it is reached at",
          checkTlsCertificateHost},
    Check{"tls.forward-secrecy", "TLS 1.2 suites without forward secrecy refused (else INFO)",
          checkTlsForwardSecrecy},
    // Before the races: a server that lost one may not come back from a
    // restart (omniNames 4.2.5 aborts replaying a bind into a destroyed
    // context), which is the race check's finding, not this one's.
    Check{"persist.restart",
          "bindings, contexts and their references survive a restart (--restart-cmd)",
          checkPersistRestart},
    Check{"race.bind-same-name", "N threads bind one name at once: one wins, the rest AlreadyBound",
          checkRaceBindSameName},
    Check{"race.bind-unbind",
          "N threads bind and unbind in one context: no lost binding, no phantom",
          checkRaceBindUnbind},
    Check{"race.list-while-binding",
          "a listing while others bind: none twice, none that stayed missing",
          checkRaceListWhileBinding},
    Check{"race.destroy-while-binding", "destroy while others bind: NotEmpty, or every bind fails",
          checkRaceDestroyWhileBinding},
};

}  // namespace

std::span<const Check> checkTable() { return kChecks; }

const Check* findCheck(const std::string& id) {
    for (const Check& check : kChecks) {
        if (id == check.id) return &check;
    }
    return nullptr;
}

}  // namespace quorvel::naming::check
