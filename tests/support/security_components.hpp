// Security components of references written by hand, in either byte
// order, for tests of their decoders and of the route calls take:
// TAG_TLS_SEC_TRANS data and a TAG_CSI_SEC_MECH_LIST of one mechanism per
// transport.
#pragma once

#include "tests/support/byte_helpers.hpp"

#include "orb/cdr/orb_stream.hpp"
#include "orb/giop/orb_ior.hpp"

#include <cstdint>
#include <functional>
#include <vector>

namespace quorvel::test {

// Component data written by hand, in either byte order.
inline Bytes encapsulated(bool little, const std::function<void(orb::OrbStream&)>& body) {
    orb::OrbStream out = orb::OrbStream::encapsulation(nullptr, little);
    body(out);
    return out.bytes();
}

inline Bytes tlsSecTrans(bool little, uint16_t supports, uint16_t required,
                         const std::vector<orb::IiopEndpoint>& addresses) {
    return encapsulated(little, [&](orb::OrbStream& out) {
        out.writeUShort(supports);
        out.writeUShort(required);
        out.writeUInt32(static_cast<uint32_t>(addresses.size()));
        for (const orb::IiopEndpoint& address : addresses) {
            out.writeString(address.host);
            out.writeUShort(address.port);
        }
    });
}

// A mechanism list of one mechanism per transport, empty AS and SAS parts.
inline Bytes mechList(bool little, const std::vector<orb::TaggedComponent>& transports) {
    return encapsulated(little, [&](orb::OrbStream& out) {
        out.writeBoolean(false);
        out.writeUInt32(static_cast<uint32_t>(transports.size()));
        for (const orb::TaggedComponent& transport : transports) {
            out.writeUShort(0x66);
            out.writeUInt32(transport.tag);
            out.writeOctetSeq(transport.data);
            for (int i = 0; i < 2; ++i) out.writeUShort(0);  // AS options
            out.writeOctetSeq({});
            out.writeOctetSeq({});
            for (int i = 0; i < 2; ++i) out.writeUShort(0);  // SAS options
            out.writeUInt32(0);
            out.writeUInt32(0);
            out.writeUInt32(0);
        }
    });
}

}  // namespace quorvel::test
