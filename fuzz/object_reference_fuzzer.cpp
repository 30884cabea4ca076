// The CDR decoding of object references: readIor, readObject and the IIOP
// profile body with its components. Every reference read must pass the
// checks of reference_checks.hpp and the round trip of cdr_round_trip.hpp.
#include "fuzz/cdr_round_trip.hpp"
#include "fuzz/fuzz_support.hpp"
#include "fuzz/reference_checks.hpp"
#include "orb/api/orb_generic_object.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/giop/orb_ior.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace quorvel::orb;
using namespace quorvel::fuzz;

namespace {

void ior(OrbStream& in) {
    OrbStream start = in;
    const bool read = decodeAndRewrite(
        in, "IOR", [] { return Ior{}; }, [](Ior& value, OrbStream& s) { value = readIor(s); },
        [](Ior& value, OrbStream& s) { writeIor(s, value); });
    if (read) checkIor(readIor(start), start.charCodeSet());
}

void object(OrbStream& in) {
    OrbStream start = in;
    const bool read = decodeAndRewrite(
        in, "object", [] { return std::shared_ptr<cOrbObject>(); },
        [](std::shared_ptr<cOrbObject>& value, OrbStream& s) { value = s.readObject(); },
        [](std::shared_ptr<cOrbObject>& value, OrbStream& s) { s.writeObject(value); });
    if (!read) return;
    OrbStream again = start;
    const Ior ior = readIor(start);
    const std::shared_ptr<cOrbObject> value = again.readObject();
    check(ior.isNil() == (value == nullptr), "a nil reference and no object disagree");
    if (value) checkIorObject(value, ior);
}

// The rest of the input as the body of a TAG_INTERNET_IOP profile.
void profileBody(OrbStream& in) {
    const std::vector<uint8_t>& all = in.bytes();
    Ior ior;
    ior.typeId = "IDL:Fuzz:1.0";
    ior.profiles.push_back(TaggedProfile{
        kTagInternetIop, {all.begin() + static_cast<std::ptrdiff_t>(in.position()), all.end()}});
    if (!succeeds(kDecodeErrors, [&] { decodeIiopProfile(ior.profiles.front()); })) {
        check(!ior.iiopProfile(), "a profile that does not decode counts as IIOP profile");
        return;
    }
    checkIor(ior, CharCodeSet::Latin1);
    checkIorObject(std::make_shared<OrbGenericObject>(OrbObjectRef::fromIor(orb(), ior)), ior);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CdrInput input = cdrInput(data, size);
    switch (input.choice % 3) {
    case 0: ior(input.stream); break;
    case 1: object(input.stream); break;
    default: profileBody(input.stream); break;
    }
    return 0;
}
