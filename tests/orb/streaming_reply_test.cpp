// Replies decoded while they arrive, one row per way a peer may deliver
// them: cut across many receives, fragments held back until the caller has
// read the first part, a nested call meanwhile, decoding that stops early,
// a peer that stalls part-way. After each row a second call on the same
// ORB must get its own answer.
#include "tests/support/byte_helpers.hpp"
#include "tests/support/expect_error.hpp"
#include "tests/support/scripted_giop_server.hpp"

#include "orb/api/orb_core.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/base/orb_system_exception.hpp"
#include "orb/giop/giop_message.hpp"
#include "orb/giop/orb_ior.hpp"
#include "orb/invocation/orb_request.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

using namespace quorvel::orb;
using namespace quorvel::test;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Holds the server's next write until the test opens it (2 s at most).
class Gate {
public:
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, 2s, [this] { return open_; })) timedOut_ = true;
    }
    bool timedOut() const {
        std::lock_guard lock(mutex_);
        return timedOut_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    bool timedOut_ = false;
};

constexpr int kComponents = 300;

std::string component(int i) { return "component-" + std::to_string(i); }

void writeComponents(OrbStream& out) {
    out.writeULong(kComponents);
    for (int i = 0; i < kComponents; ++i) {
        out.writeString(component(i));
        out.writeLongLong(i * 7919LL);
    }
}

// Reads the count and components first to last; checks each.
void readComponents(OrbStream& in, int upTo = kComponents) {
    ASSERT_EQ(in.readULong(), kComponents);
    for (int i = 0; i < upTo; ++i) {
        ASSERT_EQ(in.readString(), component(i)) << "component " << i;
        ASSERT_EQ(in.readLongLong(), i * 7919LL) << "component " << i;
    }
}

RecordedRequest requestOf(uint8_t minor, uint32_t id) {
    RecordedRequest request;
    request.minor = minor;
    request.requestId = id;
    return request;
}

// The octets of the components reply to request 1 in 64-octet fragments.
Bytes fragmentedOctets(uint8_t minor) {
    return ScriptedReply::noException(writeComponents).fragmented(64).render(requestOf(minor, 1));
}

struct Context {
    Gate& gate;
    OrbObjectRef& ref;
};

struct StreamingCase {
    const char* name;
    std::string version;
    std::chrono::milliseconds deadline;
    std::function<ScriptedReply(Gate&)> sends;
    std::function<void(OrbStream&, Context&)> reads;
    std::optional<SystemExceptionKind> error;  // none: the reply reads whole
    std::chrono::milliseconds within;
    int connections;           // accepted by the server, the second call's included
    bool secondAnswer = true;  // what the second call reads
};

// Pieces of piece octets with a pause of a millisecond between them.
std::function<void(size_t)> pausing() {
    return [](size_t) { std::this_thread::sleep_for(1ms); };
}

// The first piece at once, the rest once the gate is open.
ScriptedReply heldBack(ScriptedReply reply, Gate& gate, size_t first = 512) {
    return reply.inPieces(first, [&gate](size_t n) {
        if (n == 1) gate.wait();
    });
}

std::vector<StreamingCase> streamingCases() {
    const auto components = [] { return ScriptedReply::noException(writeComponents); };
    const auto readAll = [](OrbStream& in, Context&) { readComponents(in); };
    const auto readFirstThenOpen = [](OrbStream& in, Context& c) {
        readComponents(in, 1);
        c.gate.open();
        for (int i = 1; i < kComponents; ++i) {
            ASSERT_EQ(in.readString(), component(i));
            in.readLongLong();
        }
    };
    const auto marshal = SystemExceptionKind::MARSHAL;
    std::vector<StreamingCase> cases = {
        {"one message cut into pieces of 50 octets",
         "1.2",
         3000ms,
         [=](Gate&) { return components().inPieces(50, pausing()); },
         readAll,
         {},
         2000ms,
         1},
        {"GIOP 1.1 fragments cut across receives",
         "1.1",
         3000ms,
         [=](Gate&) { return components().fragmented(64).inPieces(100, pausing()); },
         readAll,
         {},
         2000ms,
         1},
        {"GIOP 1.2 fragments cut across receives",
         "1.2",
         3000ms,
         [=](Gate&) { return components().fragmented(64).inPieces(100, pausing()); },
         readAll,
         {},
         2000ms,
         1},
        {"every fragment in one receive",
         "1.2",
         3000ms,
         [=](Gate&) { return components().fragmented(64); },
         readAll,
         {},
         1000ms,
         1},
        {"the rest held back until the first component is read",
         "1.2",
         3000ms,
         [=](Gate& gate) { return heldBack(components().fragmented(64), gate); },
         readFirstThenOpen,
         {},
         1500ms,
         1},
        {"a nested call while the rest is held back",
         "1.1",
         3000ms,
         [=](Gate& gate) { return heldBack(components().fragmented(64), gate); },
         [](OrbStream& in, Context& c) {
             readComponents(in, 1);
             auto nested = c.ref.createRequest("nested", 0);
             nested->invoke(false);
             EXPECT_TRUE(nested->replyStream().readBoolean()) << "the nested call's own reply";
             c.gate.open();
             for (int i = 1; i < kComponents; ++i) {
                 ASSERT_EQ(in.readString(), component(i));
                 in.readLongLong();
             }
         },
         {},
         1500ms,
         2},
        {"a copy made part-way reads to the end",
         "1.2",
         3000ms,
         [=](Gate& gate) { return heldBack(components().fragmented(64), gate); },
         [](OrbStream& in, Context& c) {
             readComponents(in, 1);
             c.gate.open();
             OrbStream copy = in;
             for (int i = 1; i < kComponents; ++i) {
                 ASSERT_EQ(copy.readString(), component(i));
                 copy.readLongLong();
             }
             EXPECT_EQ(in.readString(), component(1)) << "the original reads on where it was";
         },
         {},
         1500ms,
         1},
        {"decoding stops at the first component, the rest still to come",
         "1.2",
         3000ms,
         [=](Gate& gate) { return heldBack(components().fragmented(64), gate); },
         [](OrbStream& in, Context&) { readComponents(in, 1); },
         {},
         1000ms,
         2},
        {"a string without its zero, the rest still to come", "1.2", 3000ms,
         [](Gate& gate) {
             return heldBack(ScriptedReply::noException([](OrbStream& out) {
                                 out.writeULong(kComponents);
                                 out.writeUInt32(4);
                                 for (char c : {'a', 'b', 'c', 'd'}) out.writeOctet(c);
                                 for (int i = 0; i < 1000; ++i) out.writeUInt32(0);
                             }).fragmented(64),
                             gate);
         },
         [](OrbStream& in, Context&) {
             in.readULong();
             in.readString();
         },
         marshal, 1000ms, 2},
        {"a fragment of another request while decoding", "1.2", 3000ms,
         [](Gate& gate) {
             Bytes octets = fragmentedOctets(2);
             // The second fragment's request id, behind its 12-octet header.
             uint32_t firstSize = 0;
             std::memcpy(&firstSize, octets.data() + 8, sizeof firstSize);
             const size_t second = giop::kHeaderSize + firstSize;
             octets[second + giop::kHeaderSize + (kHostLittle ? 0 : 3)] ^= 0x40;
             return heldBack(ScriptedReply::raw(octets), gate, second);
         },
         [](OrbStream& in, Context& c) {
             in.readULong();
             c.gate.open();
             for (int i = 0; i < kComponents; ++i) {
                 in.readString();
                 in.readLongLong();
             }
         },
         marshal, 1000ms, 2},
        {"GIOP 1.2: the peer stalls part-way through a fragment", "1.2", 300ms,
         [](Gate&) {
             const Bytes octets = fragmentedOctets(2);
             return ScriptedReply::raw(Bytes(octets.begin(), octets.begin() + 1000));
         },
         readAll, SystemExceptionKind::TIMEOUT, 800ms, 2},
        {"GIOP 1.1: the peer stalls part-way through a fragment", "1.1", 300ms,
         [](Gate&) {
             const Bytes octets = fragmentedOctets(1);
             return ScriptedReply::raw(Bytes(octets.begin(), octets.begin() + 1001));
         },
         readAll, SystemExceptionKind::TIMEOUT, 800ms, 2},
        {"the next call's reply in the same receive",
         "1.2",
         3000ms,
         [](Gate&) {
             const auto next =
                 ScriptedReply::noException([](OrbStream& out) { out.writeBoolean(false); });
             return ScriptedReply::raw(join({fragmentedOctets(2), next.render(requestOf(2, 2))}));
         },
         readAll,
         {},
         1000ms,
         1,
         false},
    };
    return cases;
}

}  // namespace

TEST(StreamingReply, EachDeliveryIsDecodedAndLeavesTheOrbUsable) {
    for (const StreamingCase& c : streamingCases()) {
        SCOPED_TRACE(c.name);
        Gate gate;
        ScriptedGiopServer server;
        server.setHandler([](const RecordedRequest&) {
            return ScriptedReply::noException([](OrbStream& out) { out.writeBoolean(true); });
        });
        server.enqueue(c.sends(gate));
        OrbSettings settings;
        settings.deadline = c.deadline;
        auto core = OrbCore::create(settings);
        auto ref = core->stringToObject(server.corbaloc("k", c.version))->getObjRef();
        Context context{gate, *ref};
        const Clock::time_point start = Clock::now();
        const auto error = errorOf([&] {
            auto request = ref->createRequest("op", 0);
            request->invoke(false);
            c.reads(request->replyStream(), context);
        });
        EXPECT_LE(Clock::now() - start, c.within);
        if (c.error) {
            ASSERT_TRUE(error) << "the reply was read whole";
            EXPECT_EQ(error->kind(), *c.error) << error->what();
        } else {
            EXPECT_FALSE(error) << error->what();
        }
        EXPECT_FALSE(gate.timedOut()) << "the caller waited for what it had not read yet";
        gate.open();

        auto second = ref->createRequest("second", 0);
        EXPECT_NO_THROW(second->invoke(false));
        EXPECT_EQ(second->replyStream().readBoolean(), c.secondAnswer);
        EXPECT_EQ(server.connectionCount(), c.connections);
    }
}

// A large reply decoded while it arrives is not held whole: octets read
// are let go, alignment and values stay right across the fragments.
TEST(StreamingReply, ReadOctetsOfALargeReplyAreLetGo) {
    constexpr int kMany = 40000;
    const auto body = [](OrbStream& out) {
        out.writeULong(kMany);
        for (int i = 0; i < kMany; ++i) {
            out.writeString(component(i));
            out.writeLongLong(i * 7919LL);
        }
    };
    for (const std::string version : {"1.1", "1.2"}) {
        SCOPED_TRACE("GIOP " + version);
        ScriptedGiopServer server;
        server.enqueue(ScriptedReply::noException(body).fragmented(1000));
        OrbSettings settings;
        settings.deadline = 5000ms;
        auto ref =
            OrbCore::create(settings)->stringToObject(server.corbaloc("k", version))->getObjRef();
        auto request = ref->createRequest("op", 0);
        request->invoke(false);
        OrbStream& in = request->replyStream();
        ASSERT_EQ(in.readULong(), kMany);
        for (int i = 0; i < kMany; ++i) {
            ASSERT_EQ(in.readString(), component(i)) << "component " << i;
            ASSERT_EQ(in.readLongLong(), i * 7919LL) << "component " << i;
        }
        EXPECT_GT(in.received(), size_t{1000000});
        EXPECT_LT(in.bytes().size(), in.received() / 2) << "the reply was held whole";
    }
}

// A reference whose IIOP profile is megabytes long, mostly its object key,
// read from a reply however it comes: the profile's octets are the ones
// sent, what follows the reference reads right, and the stream has not
// kept the profile beside the copy read out.
TEST(StreamingReply, LongProfilesReadWhole) {
    IiopProfile profile;
    profile.minor = 2;
    profile.endpoint = {"127.0.0.1", 2809};
    profile.objectKey.resize(3'000'000);
    for (size_t i = 0; i < profile.objectKey.size(); ++i) {
        profile.objectKey[i] = static_cast<uint8_t>(i % 251);
    }
    Ior ior;
    ior.typeId = "IDL:Large/Thing:1.0";
    ior.profiles.push_back(encodeIiopProfile(profile));
    constexpr int32_t kBehind = 0x5EA1ED;
    const auto reference = [&ior](bool cutShort) {
        return ScriptedReply::noException([&ior, cutShort](OrbStream& out) {
            if (!cutShort) {
                writeIor(out, ior);
                out.writeULong(kBehind);
                return;
            }
            // The reply ends a megabyte before the profile does.
            out.writeString(ior.typeId);
            out.writeUInt32(1);
            out.writeUInt32(kTagInternetIop);
            const Bytes& data = ior.profiles[0].data;
            out.writeUInt32(static_cast<uint32_t>(data.size()));
            out.writeOctets(data.data(), data.size() - 1'000'000);
        });
    };
    struct Row {
        const char* name;
        std::string version;
        std::function<ScriptedReply()> sends;
        bool whole;  // else MARSHAL
    };
    const Row rows[] = {
        {"one message", "1.2", [&] { return reference(false); }, true},
        {"GIOP 1.1 fragments of 64 KiB", "1.1",
         [&] { return reference(false).fragmented(64 * 1024); }, true},
        {"GIOP 1.2 fragments of 1 MiB in receives of 100 kB", "1.2",
         [&] { return reference(false).fragmented(1024 * 1024).inPieces(100'000, pausing()); },
         true},
        {"GIOP 1.2 fragments of 8 KiB", "1.2", [&] { return reference(false).fragmented(8192); },
         true},
        {"GIOP 1.2 fragments that end before the profile", "1.2",
         [&] { return reference(true).fragmented(64 * 1024); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedGiopServer server;
        server.enqueue(row.sends());
        OrbSettings settings;
        settings.deadline = 5000ms;
        auto ref = OrbCore::create(settings)
                       ->stringToObject(server.corbaloc("k", row.version))
                       ->getObjRef();
        const Clock::time_point start = Clock::now();
        auto request = ref->createRequest("op", 0);
        request->invoke(false);
        OrbStream& in = request->replyStream();
        const auto error = errorOf([&] {
            const Ior read = readIor(in);
            ASSERT_EQ(read.profiles.size(), 1u);
            EXPECT_TRUE(read.profiles[0].data == ior.profiles[0].data) << "other octets";
            EXPECT_LT(in.bytes().size(), size_t{1'000'000}) << "the stream kept the profile";
            EXPECT_EQ(in.readULong(), kBehind);
            const IiopProfile decoded = decodeIiopProfile(read.profiles[0]);
            EXPECT_EQ(decoded.endpoint, profile.endpoint);
            EXPECT_TRUE(decoded.objectKey == profile.objectKey) << "another key";
        });
        EXPECT_LE(Clock::now() - start, 3000ms);
        if (row.whole) {
            EXPECT_FALSE(error) << error->what();
        } else {
            ASSERT_TRUE(error) << "the profile was read whole";
            EXPECT_EQ(error->kind(), SystemExceptionKind::MARSHAL) << error->what();
        }
        auto second = ref->createRequest("second", 0);
        EXPECT_NO_THROW(second->invoke(false)) << "the ORB is usable after the row";
    }
}
