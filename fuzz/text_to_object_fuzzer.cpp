// Text to object: "IOR:" texts and corbaloc URLs through stringToObject,
// corbaname URLs through their parser (stringToObject resolves those on the
// network, which a fuzz target must not touch). Whatever the text, the ORB
// refuses it with BAD_PARAM or gives a reference that passes the checks.
#include "fuzz/fuzz_support.hpp"
#include "orb/giop/orb_ior.hpp"
#include "orb/api/orb_url.hpp"
#include "fuzz/reference_checks.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace quorvel::orb;
using namespace quorvel::fuzz;

namespace {

void textToObject(const std::string& text) {
    const OrbSettings settings = fuzz::orb()->settings();
    if (startsWithIgnoringCase(text, "corbaname:")) {
        CorbanameUrl url;
        if (fuzz::succeeds({SystemExceptionKind::BAD_PARAM}, [&] {
                url = parseCorbaname(text, settings.defaultHost, settings.defaultPort);
            })) {
            fuzz::check(!url.context.addresses.empty(), "a corbaname URL parsed without address");
            fuzz::checkCorbanameRoundTrip(url);
        }
        return;
    }

    std::shared_ptr<cOrbObject> object;
    if (!fuzz::succeeds({SystemExceptionKind::BAD_PARAM},
                        [&] { object = fuzz::orb()->stringToObject(text); })) {
        return;
    }
    if (startsWithIgnoringCase(text, "IOR:")) {
        const Ior ior = iorFromString(text);
        fuzz::check(ior.isNil() == (object == nullptr), "a nil IOR and no object disagree");
        fuzz::checkIor(ior, CharCodeSet::Latin1);
        if (object) fuzz::checkIorObject(object, ior);
    } else if (startsWithIgnoringCase(text, "corbaloc:")) {
        const CorbalocUrl url = parseCorbaloc(text, settings.defaultHost, settings.defaultPort);
        fuzz::check(!url.addresses.empty(), "a corbaloc URL parsed without address");
        fuzz::checkCorbalocRoundTrip(url);
        fuzz::checkCorbalocObject(object, url);
    } else {
        fuzz::fail("stringToObject accepted text of no known kind");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    textToObject(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
