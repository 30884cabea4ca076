// The reply path: what a peer sends back on a connection, from the GIOP
// message header on, through fragments, the reply header and its service
// contexts, to the body: forwards (the IOR in them), addressing-mode
// requests, system exceptions, the naming user exceptions and the results
// of the naming operations. The input is one control octet and then the
// octets of the connection:
//   bits 0-2  the operation whose results a NO_EXCEPTION body holds
//             (see decodeResults)
//   bit 3     UTF-8 instead of ISO-8859-1 as char code set
//   bits 4-7  the octets the connection delivers at a time (0: all);
//             odd: replies decoded while they arrive, as the ORB does,
//             even: each message joined first
// Requests are numbered from 1, one per exchange, as on a new connection.
#include "fuzz/fuzz_support.hpp"
#include "fuzz/naming_exceptions.hpp"
#include "fuzz/octet_feed.hpp"
#include "fuzz/reference_checks.hpp"
#include "naming/types/nm_binding.hpp"
#include "naming/types/nm_binding_seq.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "orb/api/orb_generic_object.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/giop/giop_message.hpp"
#include "orb/giop/orb_ior.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::fuzz;

namespace {

// As many exchanges as a call may take: the first request and its
// re-sends after forwards.
constexpr int kMaxExchanges = 9;
// Messages for other requests skipped before giving up, as the ORB does.
constexpr int kMaxStrayMessages = 64;
// The assembler's cap: small, so that inputs reach it, and above the
// largest seed.
constexpr size_t kMaxMessageSize = 16 * 1024;

void decodeObject(OrbStream& body) {
    OrbStream copy = body;
    const std::shared_ptr<cOrbObject> object = body.readObject();
    const Ior ior = readIor(copy);
    if (object) {
        checkIor(ior, body.charCodeSet());
        checkIorObject(object, ior);
    }
}

// The results of NamingContext, NamingContextExt and BindingIterator
// operations, by the kind of their results.
void decodeResults(uint8_t operation, OrbStream& body) {
    switch (operation) {
    case 0: decodeObject(body); break;  // resolve, resolve_str, bind_new_context
    case 1:                             // list: BindingList, then the iterator
        std::make_shared<c_NmBindingSeq>()->readMe(body, 0);
        decodeObject(body);
        break;
    case 2: std::make_shared<c_NmNameComponentSeq>()->readMe(body, 0); break;  // to_name
    case 3: body.readString(); break;                                          // to_string, to_url
    case 4: body.readBoolean(); break;  // _is_a, _non_existent
    case 5:                             // next_n
        body.readBoolean();
        std::make_shared<c_NmBindingSeq>()->readMe(body, 0);
        break;
    case 6:  // next_one
        body.readBoolean();
        c_NmBinding{}.readMe(body);
        break;
    default: break;  // bind, rebind, unbind, destroy: no results
    }
}

void decodeUserException(OrbStream& body) {
    const std::string id = body.readString();
    const std::shared_ptr<cOrbException> exception = namingException(id, body);
    if (!exception) return;
    exception->readMe(body);
    check(showable(exception->Description()),
          "a control character from the peer in: " + exception->Description());
}

void decodeSystemException(OrbStream& body) {
    const std::string id = body.readString();
    const uint32_t minor = body.readUInt32();
    const uint32_t completed = body.readUInt32();
    const OrbSystemException e = OrbSystemException::fromReply(id, minor, completed);
    check(e.number() == systemExceptionNumber(e.kind()),
          "a system exception from a reply has a number of another kind");
    check(showable(e.what()), std::string("a control character from the peer in: ") + e.what());
}

enum class Next { Done, Resend };

// One reply body by its status; Resend when the call goes on.
Next handleReply(uint32_t status, uint8_t operation, OrbStream& body) {
    switch (status) {
    case giop::kNoException: decodeResults(operation, body); return Next::Done;
    case giop::kUserException: decodeUserException(body); return Next::Done;
    case giop::kSystemException: decodeSystemException(body); return Next::Done;
    case giop::kLocationForward:
    case giop::kLocationForwardPerm: {
        OrbStream copy = body;
        const Ior ior = readIor(body);
        checkIor(ior, body.charCodeSet());
        if (!ior.isNil()) {
            checkIorObject(std::make_shared<OrbGenericObject>(OrbObjectRef::fromIor(orb(), ior)),
                           ior);
        }
        return Next::Resend;
    }
    case giop::kNeedsAddressingMode: body.readShort(); return Next::Resend;
    default: return Next::Done;  // the ORB refuses an unknown status
    }
}

// One exchange: messages until the reply to requestId; Resend when the
// peer closed the connection before it or the reply asks for a re-send.
Next exchange(OctetFeed& feed, uint32_t requestId, uint8_t control) {
    const bool streaming = ((control >> 4) & 1) != 0;
    for (int stray = 0; stray <= kMaxStrayMessages; ++stray) {
        giop::MessageHeader received;
        OrbStream body;
        if (streaming) {
            body = feed.receiveStreaming(received);
        } else {
            ReceivedMessage message = feed.receive();
            received = message.header;
            body = std::move(message).stream();
        }
        switch (received.type) {
        case giop::kCloseConnection: return Next::Resend;
        case giop::kMessageError: return Next::Done;
        case giop::kReply: {
            const uint8_t minor = received.minor;
            body.setCore(orb());
            body.setCharCodeSet((control & 0x08) != 0 ? CharCodeSet::Utf8 : CharCodeSet::Latin1);
            const giop::ReplyHeader header = giop::readReplyHeader(body, minor);
            if (header.requestId == requestId) return handleReply(header.status, control & 7, body);
            break;
        }
        default: break;
        }
        body.receiveAll();  // the rest of a message for another request
    }
    return Next::Done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t control = data[0];
    OctetFeed feed(data + 1, size - 1, control >> 4, kMaxMessageSize);
    succeeds(
        {SystemExceptionKind::MARSHAL, SystemExceptionKind::DATA_CONVERSION,
         SystemExceptionKind::COMM_FAILURE},
        [&] {
            for (uint32_t id = 1; id <= kMaxExchanges; ++id) {
                if (exchange(feed, id, control) == Next::Done) return;
            }
        },
        true);
    return 0;
}
