// Code sets per reference: the first request of a session goes to a
// corbaloc URL, which offers no code sets, so its connection carries
// ISO-8859-1. The context IOR that the server hands out then offers UTF-8 as
// its native char code set; requests on it get a connection of their own
// whose first request negotiates UTF-8, and a name with "Ω" round trips.
#include "tests/naming_proxies/proxy_wire_fixture.hpp"

#include "tests/support/expect_error.hpp"

#include "naming/proxies/m_nm_context.hpp"
#include "naming/proxies/m_nm_context_ext.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/proxies/nm_context_ext.hpp"
#include "orb/base/orb_system_exception.hpp"
#include "orb/giop/giop_message.hpp"

#include <algorithm>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::test;

namespace {

const std::string kOmega = "\xCE\xA9";  // "Ω" in UTF-8

// An IOR at the server whose native char code set is UTF-8.
Ior utf8NativeIor(const ScriptedGiopServer& server, const std::string& key) {
    IiopProfile profile;
    profile.major = 1;
    profile.minor = 2;
    profile.endpoint = {server.host(), server.port()};
    profile.objectKey.assign(key.begin(), key.end());
    OrbStream codeSets = OrbStream::encapsulation();
    codeSets.writeUInt32(static_cast<uint32_t>(CharCodeSet::Utf8));
    codeSets.writeUInt32(0);           // no conversion char code sets
    codeSets.writeUInt32(0x00010109);  // wchar: UTF-16
    codeSets.writeUInt32(0);
    profile.components.push_back({kTagCodeSets, codeSets.bytes()});
    Ior ior;
    ior.typeId = kContextExtId;
    ior.profiles.push_back(encodeIiopProfile(profile));
    return ior;
}

// The char code set that a CodeSets service context names, if there is one.
std::optional<uint32_t> negotiatedCharCodeSet(const RecordedRequest& request) {
    for (const auto& [id, data] : request.serviceContexts) {
        if (id != giop::kCodeSetsContextId || data.empty()) continue;
        OrbStream in(data, data[0] != 0, 1);
        return in.readUInt32();
    }
    return std::nullopt;
}

// Whether bytes hold the CDR string text (length, octets, zero).
bool holdsString(const std::vector<uint8_t>& bytes, const std::string& text) {
    Bytes part = hostUInt32(static_cast<uint32_t>(text.size() + 1));
    part.insert(part.end(), text.begin(), text.end());
    part.push_back(0);
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

class CodeSetPerReference : public ProxyWireTest {};

TEST_F(CodeSetPerReference, NameWithOmegaBindsAndResolvesAfterACorbalocStart) {
    const Ior context = utf8NativeIor(server, "ctx");
    const Ior bound = iorAt("bound", "IDL:Thing:1.0");
    server.setHandler([&](const RecordedRequest& request) {
        if (request.operation == "_is_a") {
            return ScriptedReply::noException([](OrbStream& out) { out.writeBoolean(true); });
        }
        if (request.operation == "resolve" && request.key() == "NameService") {
            return ScriptedReply::noException([&](OrbStream& out) { writeIor(out, context); });
        }
        if (request.operation == "resolve") {
            return ScriptedReply::noException([&](OrbStream& out) { writeIor(out, bound); });
        }
        return ScriptedReply::noException();
    });
    // initOrb's defaults: ISO-8859-1 for references that offer no code set.
    auto root = m_NmContextExt::narrow(corbalocObject("NameService"));  // "_is_a" goes out
    ASSERT_NE(root, nullptr);
    const size_t sentBefore = server.requests().size();
    const auto latin1Only = errorOf([&] { root->resolve(makeName({{kOmega.c_str(), ""}})); });
    ASSERT_TRUE(latin1Only) << "Ω went out in ISO-8859-1";
    EXPECT_EQ(latin1Only->kind(), SystemExceptionKind::DATA_CONVERSION);
    EXPECT_EQ(server.requests().size(), sentBefore) << "sent although it cannot be carried";

    auto ctx = m_NmContext::narrow(root->resolve(makeName({{"ctx", ""}})));
    ASSERT_NE(ctx, nullptr);
    ctx->bind(makeName({{kOmega.c_str(), "k"}}), objectAt("bound", "IDL:Thing:1.0"));
    const auto found = ctx->resolve(makeName({{kOmega.c_str(), "k"}}));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->getId(), "IDL:Thing:1.0");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), sentBefore + 3)
        << "DATA_CONVERSION sent nothing; narrow asked nothing";
    const RecordedRequest& first = requests[0];
    const RecordedRequest& resolveCtx = requests[sentBefore];
    const RecordedRequest& bind = requests[sentBefore + 1];
    const RecordedRequest& resolveOmega = requests[sentBefore + 2];
    EXPECT_EQ(first.operation, "_is_a");
    EXPECT_FALSE(negotiatedCharCodeSet(first)) << "ISO-8859-1 needs no CodeSets context";
    EXPECT_EQ(resolveCtx.connection, first.connection);

    EXPECT_EQ(bind.operation, "bind");
    EXPECT_NE(bind.connection, first.connection) << "UTF-8 gets a connection of its own";
    EXPECT_EQ(negotiatedCharCodeSet(bind), static_cast<uint32_t>(CharCodeSet::Utf8));
    EXPECT_TRUE(holdsString(bind.body(), kOmega)) << "the id goes out as UTF-8";
    EXPECT_EQ(resolveOmega.connection, bind.connection);
    EXPECT_FALSE(negotiatedCharCodeSet(resolveOmega)) << "negotiated once per connection";
    EXPECT_TRUE(holdsString(resolveOmega.body(), kOmega));
}

}  // namespace
