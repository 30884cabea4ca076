// What the fuzz targets share: an ORB that the decoded references belong
// to, and the rule that hostile input may fail only in the documented way.
#pragma once

#include "orb/api/orb_core.hpp"
#include "orb/base/orb_error.hpp"
#include "orb/base/orb_system_exception.hpp"
#include "orb/cdr/orb_stream.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::fuzz {

// One ORB for the whole run. Nothing the targets call on it connects.
inline const std::shared_ptr<orb::OrbCore>& orb() {
    static const std::shared_ptr<orb::OrbCore> core = orb::OrbCore::create();
    return core;
}

// A finding: says what went wrong and aborts, which libFuzzer reports with
// the input.
[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz finding: %s\n", what.c_str());
    std::abort();
}

inline void check(bool holds, const std::string& what) {
    if (!holds) fail(what);
}

// True when text can go into an error box or a log line as it is: no
// control character, so no line break or escape sequence from a peer.
inline bool showable(const std::string& text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

// Runs step. It may succeed or raise a system exception of one of the
// allowed kinds; anything else (another kind, a user exception, an index
// error, a foreign C++ exception) is a finding. True when step succeeded.
// With wireText, step handles text from a peer, and the description of the
// exception must be showable.
template <class Step>
bool succeeds(std::initializer_list<orb::SystemExceptionKind> allowed, Step&& step,
              bool wireText = false) {
    try {
        step();
        return true;
    } catch (const orb::OrbSystemException& e) {
        for (orb::SystemExceptionKind kind : allowed) {
            if (e.kind() != kind) continue;
            if (wireText && !showable(e.what())) {
                fail(std::string("a control character from the peer in: ") + e.what());
            }
            return false;
        }
        fail(std::string("unexpected system exception: ") + e.what());
    } catch (const orb::OrbError& e) {
        fail(std::string("unexpected error ") + std::to_string(e.number()) + ": " + e.what());
    } catch (const std::exception& e) {
        fail(std::string("foreign exception: ") + e.what());
    }
}

// The first octet of the inputs of the CDR targets says how the rest is
// read: bit 0 the byte order, bit 1 the char code set, the upper bits
// choose what is decoded. Alignment counts from that octet, as in an
// encapsulation.
struct CdrInput {
    uint8_t choice = 0;
    orb::OrbStream stream;
};

inline CdrInput cdrInput(const uint8_t* data, size_t size) {
    const uint8_t control = size > 0 ? data[0] : 0;
    orb::OrbStream in(std::vector<uint8_t>(data, data + size), (control & 0x01) != 0,
                      size > 0 ? 1 : 0, orb());
    in.setCharCodeSet((control & 0x02) != 0 ? orb::CharCodeSet::Utf8 : orb::CharCodeSet::Latin1);
    return CdrInput{static_cast<uint8_t>(control >> 2), std::move(in)};
}

// A writing stream in the byte order and code set of in, for writing a
// decoded value again: an encapsulation, so that its data stands where a
// CdrInput's does.
inline orb::OrbStream writerLike(const orb::OrbStream& in) {
    orb::OrbStream out = orb::OrbStream::encapsulation(orb(), in.littleEndian());
    out.setCharCodeSet(in.charCodeSet());
    return out;
}

// A reading stream over what out wrote, behind its byte-order octet.
inline orb::OrbStream readerOf(const orb::OrbStream& out) {
    orb::OrbStream in(out.bytes(), out.littleEndian(), 1, orb());
    in.setCharCodeSet(out.charCodeSet());
    return in;
}

}  // namespace quorvel::fuzz
