// The CDR decoding of the naming types and of the naming user exceptions
// (CannotProceed only where its context narrows offline), in either byte
// order and either char code set. Each decoded value must
// survive the round trip of cdr_round_trip.hpp.
#include "fuzz/cdr_round_trip.hpp"
#include "fuzz/fuzz_support.hpp"
#include "fuzz/naming_exceptions.hpp"
#include "naming/types/nm_binding.hpp"
#include "naming/types/nm_binding_seq.hpp"
#include "naming/types/nm_name_component.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "naming/types/nm_string_seq.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::fuzz;

namespace {

// A sequence read with bound as its largest length (0: unbounded).
template <class Sequence>
void sequence(OrbStream& in, const std::string& what, int32_t bound) {
    decodeAndRewrite(
        in, what, [] { return std::make_shared<Sequence>(); },
        [bound](auto& seq, OrbStream& s) { seq->readMe(s, bound); },
        [bound](auto& seq, OrbStream& s) { seq->writeMe(s, bound); });
}

// A naming user exception from its repository id on, as a reply body
// holds it. An id of none of them is a valid reply too: its members are
// not read.
void userExceptionBody(OrbStream& in) {
    OrbStream peek = in;
    std::string id;
    if (!succeeds(kDecodeErrors, [&] { id = peek.readString(); })) return;
    if (!namingException(id, peek)) return;
    // Read from the repository id on, as writeMe writes it.
    decodeAndRewrite(
        in, id, [] { return std::shared_ptr<cOrbException>(); },
        [](std::shared_ptr<cOrbException>& exception, OrbStream& s) {
            const std::string read = s.readString();
            exception = namingException(read, s);
            check(exception != nullptr, "the repository id changed");
            exception->readMe(s);
        },
        [](std::shared_ptr<cOrbException>& exception, OrbStream& s) { exception->writeMe(s); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CdrInput input = cdrInput(data, size);
    OrbStream& in = input.stream;
    switch (input.choice % 7) {
    case 0:
        decodeAndRewrite(
            in, "NameComponent", [] { return c_NmNameComponent{}; },
            [](c_NmNameComponent& c, OrbStream& s) { c.readMe(s); },
            [](c_NmNameComponent& c, OrbStream& s) { c.writeMe(s); });
        break;
    case 1: sequence<c_NmNameComponentSeq>(in, "Name", 0); break;
    case 2: sequence<c_NmNameComponentSeq>(in, "Name of up to 3", 3); break;
    case 3:
        decodeAndRewrite(
            in, "Binding", [] { return c_NmBinding{}; },
            [](c_NmBinding& b, OrbStream& s) { b.readMe(s); },
            [](c_NmBinding& b, OrbStream& s) { b.writeMe(s); });
        break;
    case 4: sequence<c_NmBindingSeq>(in, "BindingList", 0); break;
    case 5: sequence<c_StringSeq>(in, "StringSeq", 0); break;
    default: userExceptionBody(in); break;
    }
    return 0;
}
