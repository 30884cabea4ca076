// What the proxy wire tests share: an ORB and a scripted server that
// answers "_is_a" as the test says, proxies put on the server without a
// type check, IORs at the server, and CDR bytes written by hand.
#pragma once

#include "tests/support/byte_helpers.hpp"
#include "tests/support/scripted_giop_server.hpp"

#include "naming/types/nm_name_component_seq.hpp"
#include "naming/types/nm_string_name.hpp"
#include "orb/api/orb_core.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_globals.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/cdr/orb_stream.hpp"
#include "orb/giop/orb_ior.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::test {

inline const char* const kContextId = "IDL:omg.org/CosNaming/NamingContext:1.0";
inline const char* const kContextExtId = "IDL:omg.org/CosNaming/NamingContextExt:1.0";
inline const char* const kIteratorId = "IDL:omg.org/CosNaming/BindingIterator:1.0";
inline const char* const kInitialReferencesId = "IDL:omg.org/IOP/InitialReferences:1.0";

using NameParts = std::initializer_list<std::pair<const char*, const char*>>;

// CDR in the host's byte order, aligned from byte 0 (a GIOP 1.2 body
// starts on a multiple of 8).
struct Cdr {
    Bytes bytes;

    Cdr& u32(uint32_t value) {
        while (bytes.size() % 4 != 0) bytes.push_back(0);
        const Bytes word = hostUInt32(value);
        bytes.insert(bytes.end(), word.begin(), word.end());
        return *this;
    }
    Cdr& str(const std::string& text) {
        u32(static_cast<uint32_t>(text.size() + 1));
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        return *this;
    }
    Cdr& name(NameParts parts) {
        u32(static_cast<uint32_t>(parts.size()));
        for (const auto& [id, kind] : parts) str(id).str(kind);
        return *this;
    }
    Cdr& nilObject() { return str("").u32(0); }
    // An IOR as the ORB marshals it, at this position.
    Cdr& object(const orb::Ior& ior) {
        orb::OrbStream out(nullptr, bytes.size());
        orb::writeIor(out, ior);
        bytes.insert(bytes.end(), out.bytes().begin(), out.bytes().end());
        return *this;
    }
};

inline std::shared_ptr<naming::c_NmNameComponentSeq> makeName(NameParts parts) {
    naming::NmNameText components;
    for (const auto& [id, kind] : parts) components.emplace_back(id, kind);
    return naming::nameOf(components);
}

inline void writeName(orb::OrbStream& out, NameParts parts) {
    out.writeULong(static_cast<int32_t>(parts.size()));
    for (const auto& [id, kind] : parts) {
        out.writeString(id);
        out.writeString(kind);
    }
}

// An IIOP 1.2 IOR naming key at server, with the given type id.
inline orb::Ior iorAtServer(const ScriptedGiopServer& server, const std::string& key,
                            const std::string& typeId) {
    orb::IiopProfile profile;
    profile.major = 1;
    profile.minor = 2;
    profile.endpoint = {server.host(), server.port()};
    profile.objectKey.assign(key.begin(), key.end());
    orb::Ior ior;
    ior.typeId = typeId;
    ior.profiles.push_back(orb::encodeIiopProfile(profile));
    return ior;
}

class ProxyWireTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.setHandler([this](const RecordedRequest& request) {
            if (request.operation != "_is_a") return ScriptedReply::noException();
            const bool answer = isA.load();
            return ScriptedReply::noException(
                [answer](orb::OrbStream& out) { out.writeBoolean(answer); });
        });
    }

    // An IOR naming key at the server, with the given type id.
    orb::Ior iorAt(const std::string& key, const std::string& typeId) const {
        return iorAtServer(server, key, typeId);
    }
    std::shared_ptr<orb::cOrbObject> objectAt(const std::string& key, const std::string& typeId) {
        return core->stringToObject(orb::iorToString(iorAt(key, typeId)));
    }
    std::shared_ptr<orb::cOrbObject> corbalocObject(const std::string& key) {
        return core->stringToObject(server.corbaloc(key));
    }
    // A proxy on key at the server; no "_is_a" is sent.
    template <class Proxy>
    std::shared_ptr<Proxy> proxyAt(const std::string& key) {
        auto proxy = std::make_shared<Proxy>();
        EXPECT_FALSE(proxy->setObjRef(corbalocObject(key)->getObjRef(), false));
        return proxy;
    }

    // The answer to "_is_a"; read on the server's thread.
    std::atomic<bool> isA{true};
    ScriptedGiopServer server;
    std::shared_ptr<orb::OrbCore> core =
        orb::OrbGlobals::instance().initOrb("", "", "0", 258, "", "", "", 3000);
};

}  // namespace quorvel::test
