// The check functions of the table, by group.
#pragma once

#include "naming/check/check_report.hpp"

namespace quorvel::naming::check {

class CheckScope;

// Binding, resolving, unbinding, names (checks_bindings.cpp).
CheckOutcome checkBindResolve(CheckScope& s);
CheckOutcome checkBindAlreadyBound(CheckScope& s);
CheckOutcome checkRebindObject(CheckScope& s);
CheckOutcome checkRebindOtherType(CheckScope& s);
CheckOutcome checkResolveMissingNode(CheckScope& s);
CheckOutcome checkResolveNotContext(CheckScope& s);
CheckOutcome checkResolveCompound(CheckScope& s);
CheckOutcome checkUnbindRemoves(CheckScope& s);
CheckOutcome checkUnbindMissing(CheckScope& s);
CheckOutcome checkNameEmpty(CheckScope& s);
CheckOutcome checkNameLatin1(CheckScope& s);
CheckOutcome checkNameLong(CheckScope& s);

// Contexts (checks_contexts.cpp).
CheckOutcome checkContextNew(CheckScope& s);
CheckOutcome checkContextBindNew(CheckScope& s);
CheckOutcome checkContextBindContext(CheckScope& s);
CheckOutcome checkContextDestroyNotEmpty(CheckScope& s);
CheckOutcome checkContextDestroy(CheckScope& s);

// Listing and the binding iterator (checks_listing.cpp).
CheckOutcome checkListAll(CheckScope& s);
CheckOutcome checkListHowMany(CheckScope& s);
CheckOutcome checkListTypes(CheckScope& s);
CheckOutcome checkIteratorNextOne(CheckScope& s);
CheckOutcome checkIteratorNextNZero(CheckScope& s);
CheckOutcome checkIteratorDestroy(CheckScope& s);
CheckOutcome checkScaleList(CheckScope& s);

// Stringified names and URLs (checks_ext.cpp).
CheckOutcome checkExtToString(CheckScope& s);
CheckOutcome checkExtToName(CheckScope& s);
CheckOutcome checkExtToUrl(CheckScope& s);
CheckOutcome checkExtResolveStr(CheckScope& s);

// Callers at the same moment (checks_race.cpp).
CheckOutcome checkRaceBindSameName(CheckScope& s);
CheckOutcome checkRaceBindUnbind(CheckScope& s);
CheckOutcome checkRaceListWhileBinding(CheckScope& s);
CheckOutcome checkRaceDestroyWhileBinding(CheckScope& s);

// A restart of the server (checks_persist.cpp).
CheckOutcome checkPersistRestart(CheckScope& s);

// The server's TLS, on connections of the probes' own (checks_tls.cpp).
CheckOutcome checkTlsPlainRefused(CheckScope& s);
CheckOutcome checkTlsClientCertEnforced(CheckScope& s);
CheckOutcome checkTlsProtocolMinimum(CheckScope& s);
CheckOutcome checkTlsCertificateHost(CheckScope& s);
CheckOutcome checkTlsForwardSecrecy(CheckScope& s);

}  // namespace quorvel::naming::check
