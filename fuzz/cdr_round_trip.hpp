// Decoding a value from hostile octets, then the round trip that every
// decoded value must survive: written again it takes as many octets as it
// was read from, and it reads back to a value that writes the same octets.
#pragma once

#include "fuzz/fuzz_support.hpp"

#include <initializer_list>
#include <string>
#include <vector>

namespace quorvel::fuzz {

// Decoding a hostile stream may fail only with these.
inline constexpr std::initializer_list<orb::SystemExceptionKind> kDecodeErrors = {
    orb::SystemExceptionKind::MARSHAL, orb::SystemExceptionKind::DATA_CONVERSION};

// make() gives a fresh value, read(value, in) decodes into it and
// write(value, out) encodes it. Returns whether in held a value.
template <class Make, class Read, class Write>
bool decodeAndRewrite(orb::OrbStream& in, const std::string& what, Make make, Read read,
                      Write write) {
    auto value = make();
    const size_t start = in.position();
    if (!succeeds(kDecodeErrors, [&] { read(value, in); })) return false;
    const size_t consumed = in.position() - start;

    auto written = [&](auto& v) {
        orb::OrbStream out = writerLike(in);
        succeeds({}, [&] { write(v, out); });
        return out;
    };
    const orb::OrbStream first = written(value);
    check(first.bytes().size() - 1 == consumed,
          what + ": written again it takes " + std::to_string(first.bytes().size() - 1) +
              " octets, read it took " + std::to_string(consumed));
    orb::OrbStream back = readerOf(first);
    auto copy = make();
    succeeds({}, [&] { read(copy, back); });
    check(back.remaining() == 0, what + ": reading it back leaves octets");
    check(written(copy).bytes() == first.bytes(), what + ": it changed through write and read");
    return true;
}

}  // namespace quorvel::fuzz
