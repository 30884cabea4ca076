// The peer: omniORB's C++ client with CosNaming stubs that omniidl made
// from omniORB's own IDL. Nothing of omniORB shows in this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quorvel::bench {

class OmniOrbContext;
class OmniOrbName;
class OmniOrbObject;
class OmniOrbReply;

class OmniOrbClient {
public:
    // Starts omniORB's ORB (once per process: omniORB has one) with
    // giopMaxMsgSize set to largestMessage.
    explicit OmniOrbClient(size_t largestMessage);
    ~OmniOrbClient();
    OmniOrbClient(const OmniOrbClient&) = delete;
    OmniOrbClient& operator=(const OmniOrbClient&) = delete;

    // The naming context at a corbaloc URL or IOR, narrowed.
    std::shared_ptr<OmniOrbContext> context(const std::string& url);
};

std::shared_ptr<OmniOrbName> omniOrbName(const std::string& id, const std::string& kind);
// resolve; true when an object came back.
bool omniOrbResolve(OmniOrbContext& context, const OmniOrbName& name);
// resolve; what came back (nil when nothing).
std::shared_ptr<OmniOrbObject> omniOrbResolveObject(OmniOrbContext& context,
                                                    const OmniOrbName& name);
// resolve; true when what came back is the object expected (omniORB's
// _is_equivalent, which compares the references without a call).
bool omniOrbResolvesTo(OmniOrbContext& context, const OmniOrbName& name,
                       const OmniOrbObject& expected);
bool omniOrbSameObject(const OmniOrbObject& a, const OmniOrbObject& b);
// list(howMany): the bindings in the one call; an iterator is destroyed.
int32_t omniOrbList(OmniOrbContext& context, int32_t howMany);
// bind_new_context; the new context.
std::shared_ptr<OmniOrbContext> omniOrbBindNewContext(OmniOrbContext& parent,
                                                      const OmniOrbName& name);
// bind of one name.
void omniOrbBind(OmniOrbContext& context, const OmniOrbName& name, const OmniOrbContext& object);
// Binds the names prefix0 .. prefix<count-1> (of the kind given) to
// object, a nil reference when none, one call each.
void omniOrbBindMany(OmniOrbContext& context, const std::string& prefix, const std::string& kind,
                     int32_t count, const OmniOrbContext* object);
// The context's IOR as omniORB writes it.
std::string omniOrbIor(OmniOrbContext& context);

// A list reply captured off the wire, reassembled into one CDR buffer
// aligned as the message, ready for omniORB's memory stream.
std::shared_ptr<OmniOrbReply> omniOrbReassemble(std::span<const uint8_t> wire);
// omniORB's decoding of it: reply header, BindingList, iterator reference.
int32_t omniOrbDecodeListReply(const OmniOrbReply& reply);

}  // namespace quorvel::bench
