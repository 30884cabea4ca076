#include "bench/side_by_side/omniorb_client.hpp"

#include "bench/side_by_side/raw_client.hpp"

#include <omniORB4/CORBA.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel::bench {

class OmniOrbContext {
public:
    CosNaming::NamingContext_var ref;
};

class OmniOrbName {
public:
    CosNaming::Name name;
};

class OmniOrbObject {
public:
    CORBA::Object_var ref;
};

class OmniOrbReply {
public:
    std::vector<uint64_t> storage;  // 8-aligned, as the message's start
    size_t size = 0;
    bool littleEndian = false;
    uint8_t minor = 0;
};

namespace {

CORBA::ORB_var theOrb;

// Runs f; a CORBA exception comes out as std::runtime_error naming it.
template <typename F>
auto guarded(const char* what, F f) -> decltype(f()) {
    try {
        return f();
    } catch (const CORBA::Exception& e) {
        throw std::runtime_error(std::string("omniORB ") + what + ": " + e._name());
    }
}

}  // namespace

OmniOrbClient::OmniOrbClient(size_t largestMessage) {
    const std::string cap = std::to_string(largestMessage);
    // omniORB as it comes: a call timeout would make it poll before each
    // receive, two more system calls a request. scripts/bench.sh bounds the
    // whole run in time instead.
    const char* options[] = {"side_by_side", "-ORBgiopMaxMsgSize", cap.c_str(), nullptr};
    int argc = 3;
    theOrb = CORBA::ORB_init(argc, const_cast<char**>(options));
}

OmniOrbClient::~OmniOrbClient() {
    try {
        theOrb->destroy();
    } catch (...) {
        // Leaving: nothing to report to.
    }
    theOrb = CORBA::ORB::_nil();
}

std::shared_ptr<OmniOrbContext> OmniOrbClient::context(const std::string& url) {
    return guarded("string_to_object/_narrow", [&] {
        CORBA::Object_var object = theOrb->string_to_object(url.c_str());
        auto context = std::make_shared<OmniOrbContext>();
        context->ref = CosNaming::NamingContext::_narrow(object);
        if (CORBA::is_nil(context->ref))
            throw std::runtime_error("omniORB: no naming context at " + url);
        return context;
    });
}

std::shared_ptr<OmniOrbName> omniOrbName(const std::string& id, const std::string& kind) {
    auto name = std::make_shared<OmniOrbName>();
    name->name.length(1);
    name->name[0].id = id.c_str();
    name->name[0].kind = kind.c_str();
    return name;
}

bool omniOrbResolve(OmniOrbContext& context, const OmniOrbName& name) {
    return guarded("resolve", [&] {
        CORBA::Object_var object = context.ref->resolve(name.name);
        return !CORBA::is_nil(object);
    });
}

std::shared_ptr<OmniOrbObject> omniOrbResolveObject(OmniOrbContext& context,
                                                    const OmniOrbName& name) {
    return guarded("resolve", [&] {
        auto object = std::make_shared<OmniOrbObject>();
        object->ref = context.ref->resolve(name.name);
        return object;
    });
}

bool omniOrbResolvesTo(OmniOrbContext& context, const OmniOrbName& name,
                       const OmniOrbObject& expected) {
    return guarded("resolve", [&] {
        CORBA::Object_var object = context.ref->resolve(name.name);
        return !CORBA::is_nil(object) && object->_is_equivalent(expected.ref.in());
    });
}

bool omniOrbSameObject(const OmniOrbObject& a, const OmniOrbObject& b) {
    return guarded("_is_equivalent",
                   [&] { return !CORBA::is_nil(a.ref) && a.ref->_is_equivalent(b.ref.in()); });
}

int32_t omniOrbList(OmniOrbContext& context, int32_t howMany) {
    return guarded("list", [&] {
        CosNaming::BindingList_var bl;
        CosNaming::BindingIterator_var bi;
        context.ref->list(static_cast<CORBA::ULong>(howMany), bl.out(), bi.out());
        if (!CORBA::is_nil(bi)) bi->destroy();
        return static_cast<int32_t>(bl->length());
    });
}

std::shared_ptr<OmniOrbContext> omniOrbBindNewContext(OmniOrbContext& parent,
                                                      const OmniOrbName& name) {
    return guarded("bind_new_context", [&] {
        auto context = std::make_shared<OmniOrbContext>();
        context->ref = parent.ref->bind_new_context(name.name);
        return context;
    });
}

void omniOrbBind(OmniOrbContext& context, const OmniOrbName& name, const OmniOrbContext& object) {
    guarded("bind", [&] { context.ref->bind(name.name, object.ref); });
}

void omniOrbBindMany(OmniOrbContext& context, const std::string& prefix, const std::string& kind,
                     int32_t count, const OmniOrbContext* object) {
    return guarded("bind", [&] {
        const CORBA::Object_ptr bound =
            object != nullptr ? CORBA::Object_ptr(object->ref.in()) : CORBA::Object::_nil();
        CosNaming::Name name;
        name.length(1);
        name[0].kind = kind.c_str();
        for (int32_t i = 0; i < count; ++i) {
            name[0].id = (prefix + std::to_string(i)).c_str();
            context.ref->bind(name, bound);
        }
    });
}

std::string omniOrbIor(OmniOrbContext& context) {
    CORBA::String_var text = theOrb->object_to_string(context.ref);
    return std::string(text.in());
}

std::shared_ptr<OmniOrbReply> omniOrbReassemble(std::span<const uint8_t> wire) {
    const auto messages = splitGiopMessages(wire);
    if (messages.empty()) throw std::runtime_error("omniORB reassembly: no GIOP message");
    auto reply = std::make_shared<OmniOrbReply>();
    reply->littleEndian = (messages[0][6] & 1) != 0;
    reply->minor = messages[0][5];
    std::vector<uint8_t> whole = messages[0];
    // A GIOP 1.2 Fragment carries the request id before its data.
    const size_t fragmentHeader = kGiopHeaderSize + (reply->minor >= 2 ? 4 : 0);
    for (size_t i = 1; i < messages.size(); ++i) {
        whole.insert(whole.end(), messages[i].begin() + static_cast<std::ptrdiff_t>(fragmentHeader),
                     messages[i].end());
    }
    reply->size = whole.size();
    reply->storage.resize((whole.size() + 7) / 8);
    std::memcpy(reply->storage.data(), whole.data(), whole.size());
    return reply;
}

int32_t omniOrbDecodeListReply(const OmniOrbReply& reply) {
    return guarded("decoding", [&] {
        cdrMemoryStream in(const_cast<uint64_t*>(reply.storage.data()), reply.size);
        in.setByteSwapFlag(reply.littleEndian);
        in.skipInput(static_cast<CORBA::ULong>(kGiopHeaderSize));
        CORBA::ULong requestId = 0;
        CORBA::ULong status = 0;
        IOP::ServiceContextList contexts;
        if (reply.minor >= 2) {
            requestId <<= in;
            status <<= in;
            contexts <<= in;
            in.alignInput(omni::ALIGN_8);
        } else {
            contexts <<= in;
            requestId <<= in;
            status <<= in;
        }
        if (status != 0) throw std::runtime_error("omniORB decode: the reply is not NO_EXCEPTION");
        CosNaming::BindingList bl;
        bl <<= in;
        CosNaming::BindingIterator_var bi = CosNaming::BindingIterator::_unmarshalObjRef(in);
        return static_cast<int32_t>(bl.length());
    });
}

}  // namespace quorvel::bench
