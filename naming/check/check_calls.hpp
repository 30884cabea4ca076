// How a check calls the server and says what came back: the outcomes of
// naming/harness/call_outcomes.hpp, which the scratch context's removal
// shares, by the names the checks use.
#pragma once

#include "naming/harness/call_outcomes.hpp"

namespace quorvel::naming::check {

using harness::currentErrorText;
using harness::identityOf;
using harness::isException;
using harness::notFoundReason;
using harness::ReferenceIdentity;
using harness::replyText;
using harness::shown;
using harness::systemExceptionOf;
using harness::userExceptionOf;

}  // namespace quorvel::naming::check
