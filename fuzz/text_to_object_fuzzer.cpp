// Text to object: "IOR:" texts and corbaloc URLs through stringToObject,
// corbaname URLs through their parser (stringToObject resolves those on the
// network, which a fuzz target must not touch). Whatever the text, the ORB
// refuses it with BAD_PARAM or gives a reference that passes the checks.
#include "fuzz/fuzz_support.hpp"
#include "fuzz/reference_checks.hpp"
#include "orb/api/orb_url.hpp"
#include "orb/giop/orb_ior.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace quorvel::orb;
using namespace quorvel::fuzz;

namespace {

void textToObject(const std::string& text) {
    const OrbSettings settings = orb()->settings();
    if (startsWithIgnoringCase(text, "corbaname:")) {
        CorbanameUrl url;
        if (succeeds({SystemExceptionKind::BAD_PARAM}, [&] {
                url = parseCorbaname(text, settings.defaultHost, settings.defaultPort);
            })) {
            check(!url.context.addresses.empty(), "a corbaname URL parsed without address");
            checkCorbanameRoundTrip(url);
        }
        return;
    }

    std::shared_ptr<cOrbObject> object;
    if (!succeeds({SystemExceptionKind::BAD_PARAM},
                  [&] { object = orb()->stringToObject(text); })) {
        return;
    }
    if (startsWithIgnoringCase(text, "IOR:")) {
        const Ior ior = iorFromString(text);
        check(ior.isNil() == (object == nullptr), "a nil IOR and no object disagree");
        checkIor(ior, CharCodeSet::Latin1);
        if (object) checkIorObject(object, ior);
    } else if (startsWithIgnoringCase(text, "corbaloc:")) {
        const CorbalocUrl url = parseCorbaloc(text, settings.defaultHost, settings.defaultPort);
        check(!url.addresses.empty(), "a corbaloc URL parsed without address");
        checkCorbalocRoundTrip(url);
        checkCorbalocObject(object, url);
    } else {
        fail("stringToObject accepted text of no known kind");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    textToObject(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
