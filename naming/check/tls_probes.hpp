// The TLS group's judgements of one target, each on connections of its
// own (tls_probe.hpp): what was sent, seen and expected, as every check
// says it. The check functions (checks_tls.cpp) find the target and hand
// it over; the tests call these directly.
#pragma once

#include "naming/check/check_report.hpp"
#include "naming/check/tls_target.hpp"

namespace quorvel::naming::check {

// tls.plain-refused: when the reference requires TLS, a plain GIOP request
// to each TLS port and each open IIOP port is refused (no Reply other than
// a system exception).
CheckOutcome probePlainRefused(const TlsTarget& target);
// tls.client-cert-enforced: when the reference requires
// EstablishTrustInClient, a TLS client without a certificate is refused,
// at the handshake or at its first request.
CheckOutcome probeClientCertEnforced(const TlsTarget& target);
// tls.protocol-minimum: TLS 1.0 and 1.1 handshakes are refused.
CheckOutcome probeProtocolMinimum(const TlsTarget& target);
// tls.certificate-host: the server's certificate names, in its
// subjectAltName, the host each TLS address is reached at.
CheckOutcome probeCertificateHost(const TlsTarget& target);
// tls.forward-secrecy: INFO when a TLS 1.2 handshake offering only suites
// without forward secrecy (static RSA key exchange) is accepted.
CheckOutcome probeForwardSecrecy(const TlsTarget& target);

}  // namespace quorvel::naming::check
