// Damaged input from a peer ends in an error of the library, never in a
// crash, a hang or a huge allocation: every cut and many random changes of
// real references and replies.
#include "tests/support/byte_helpers.hpp"
#include "tests/support/expect_error.hpp"
#include "tests/support/scripted_giop_server.hpp"

#include "orb/api/orb_core.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_error.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/base/orb_system_exception.hpp"
#include "orb/giop/orb_ior.hpp"
#include "orb/invocation/orb_request.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <random>

using namespace quorvel::orb;
using namespace quorvel::test;

namespace {

// The root context reference of an omniNames, with its code set component.
const std::string kOmniNamesRoot =
    "IOR:010000002b00000049444c3a6f6d672e6f72672f436f734e616d696e672f4e616d696e67436f6e7465"
    "78744578743a312e30000001000000000000006c000000010102000a0000003132372e302e302e31008c55"
    "0b0000004e616d6553657276696365000300000000000000080000000100000000545441010000001c0000"
    "00010000000100010001000000010001050901010001000000090101000354544108000000aa8d346b0100"
    "094c";

std::string textOf(const std::vector<uint8_t>& octets) {
    static const char* digits = "0123456789abcdef";
    std::string text = "IOR:";
    for (uint8_t octet : octets) {
        text += digits[octet >> 4];
        text += digits[octet & 15];
    }
    return text;
}

// Parses the text and everything a caller would then ask of it.
void useReference(const std::string& text) {
    const Ior ior = iorFromString(text);
    if (const auto profile = ior.iiopProfile()) {
        profile->charCodeSets();
        profile->alternateEndpoints();
    }
}

}  // namespace

TEST(HostileInput, CutAndChangedReferencesRaiseOrbErrors) {
    const std::vector<uint8_t> octets = fromHex(kOmniNamesRoot.substr(4));  // behind "IOR:"
    ASSERT_NO_THROW(useReference(kOmniNamesRoot));
    int failures = 0;
    for (size_t length = 0; length < octets.size(); ++length) {
        const auto error = errorOf([&] {
            useReference(textOf({octets.begin(), octets.begin() + length}));
        });
        if (error) {
            EXPECT_EQ(error->kind(), SystemExceptionKind::BAD_PARAM);
            ++failures;
        }
    }
    EXPECT_GT(failures, static_cast<int>(octets.size()) / 2) << "most cuts cannot parse";

    std::mt19937 random(20261230);
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> changed = octets;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i) {
            changed[random() % changed.size()] = static_cast<uint8_t>(random());
        }
        try {
            useReference(textOf(changed));
        } catch (const OrbError&) {
            // an error is the expected outcome for most of them
        }
    }
}

// Every cut of a real reply, with the connection closed after it, fails
// with a system exception of the library.
TEST(HostileInput, EveryCutOfAReplyFailsCleanly) {
    ScriptedGiopServer server;
    RecordedRequest request;
    request.minor = 2;
    request.requestId = 1;
    const std::vector<uint8_t> reply = ScriptedReply::noException([](OrbStream& out) {
                                           out.writeULong(2);
                                           out.writeString("first");
                                           out.writeString("second");
                                       }).render(request);

    OrbSettings settings;
    settings.deadline = std::chrono::milliseconds(2000);
    for (size_t length = 0; length < reply.size(); ++length) {
        SCOPED_TRACE(length);
        server.enqueue(ScriptedReply::raw({reply.begin(), reply.begin() + length}).thenClose());
        auto core = OrbCore::create(settings);  // a fresh connection, so request id 1
        auto ref = core->stringToObject(server.corbaloc("k"))->getObjRef();
        auto call = ref->createRequest("op", 0);
        const auto error = errorOf([&] {
            call->invoke(false);
            OrbStream& in = call->replyStream();
            in.readULong();
            in.readString();
            in.readString();
        });
        ASSERT_TRUE(error) << "a cut reply was read whole";
        EXPECT_TRUE(error->kind() == SystemExceptionKind::MARSHAL ||
                    error->kind() == SystemExceptionKind::COMM_FAILURE)
            << error->what();
    }
}

// A reference whose IIOP profile does not decode is still a reference: it
// is made, shown and passed on as it came; its calls find no profile to go
// to (INV_OBJREF), each time.
TEST(HostileInput, AMalformedProfileFailsTheCallsNotTheReference) {
    std::string text = kOmniNamesRoot;
    // The host's length, 10 in the profile body, made 255: past the body.
    const std::string hostLength = "0a000000313237";
    const size_t at = text.find(hostLength);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 2, "ff");
    const auto core = OrbCore::create();
    std::shared_ptr<cOrbObject> object;
    ASSERT_NO_THROW(object = core->stringToObject(text));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getId(), "IDL:omg.org/CosNaming/NamingContextExt:1.0");
    std::string upperText = text;
    for (char& c : upperText) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(object->getObjRef()->toString(), upperText) << "passed on as it came";
    for (int call = 0; call < 2; ++call) {
        const auto error =
            errorOf([&] { object->getObjRef()->createRequest("op", 0)->invoke(true); });
        ASSERT_TRUE(error) << call;
        EXPECT_EQ(error->kind(), SystemExceptionKind::INV_OBJREF) << error->what();
    }
}
