// Peak memory of receiving and decoding one reply at the message cap, the
// default one or a raised one: a message of n octets should peak at about
// n plus the receive buffer. The scripted server runs in a child process,
// so that only the client's memory is counted. For each reply the peak
// resident set is reset (/proc/self/clear_refs), the call made and the
// peak read (VmHWM) twice:
// once the reply is received, and once it is decoded.
// Then the heap that a decoded BindingList holds per binding, counted by
// the allocator (mallinfo2), without the reply's own octets.
// Run: build/bench/reply_memory
#include "bench/binding_list_bytes.hpp"
#include "tests/support/scripted_giop_server.hpp"

#include "naming/types/nm_binding_seq.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "orb/api/orb_core.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_error.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/cdr/orb_stream.hpp"
#include "orb/giop/giop_message.hpp"
#include "orb/giop/orb_ior.hpp"
#include "orb/invocation/orb_request.hpp"

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::test;
using namespace quorvel::bench;

namespace {

constexpr size_t kMiB = 1024 * 1024;
constexpr size_t kCap = giop::kDefaultMaxMessageSize;
constexpr int32_t kRaisedCapMiB = 256;
constexpr size_t kProfileOctets = 250'000'000;  // a reference that large, 238 MiB
constexpr size_t kHalfOctets = 200'000'000;     // two of them pass the raised cap

size_t statusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field, 0) == 0) return std::stoul(line.substr(std::strlen(field)));
    }
    return 0;
}

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Case {
    const char* operation;
    const char* what;
    std::function<ScriptedReply(const RecordedRequest&)> reply;  // built in the server process
    std::function<void(OrbStream&)> decode;                      // run in the client
    int32_t capMiB = 0;  // a raised cap (setOption); 0: the default
};

// A reference whose one IIOP profile, mostly its object key, makes the
// reply about kProfileOctets long.
void writeLargeReference(OrbStream& out) {
    IiopProfile profile;
    profile.minor = 2;
    profile.endpoint = {"127.0.0.1", 2809};
    profile.objectKey.assign(kProfileOctets - 256, 0x4B);
    Ior ior;
    ior.typeId = "IDL:Large/Thing:1.0";
    ior.profiles.push_back(encodeIiopProfile(profile));
    writeIor(out, ior);
}

// The reference read as an IOR: the profile's octets as they came. Tests
// check what was read.
void readLargeIor(OrbStream& in) { readIor(in); }

// One GIOP 1.2 message to request: a Reply (status NO_EXCEPTION, no
// service contexts) or a Fragment, of size octets in all, the rest zeros.
void appendMessage(std::vector<uint8_t>& bytes, const RecordedRequest& request, uint8_t type,
                   bool more, size_t size) {
    OrbStream out;
    for (char c : {'G', 'I', 'O', 'P'}) out.writeOctet(static_cast<uint8_t>(c));
    out.writeOctet(1);
    out.writeOctet(2);
    out.writeOctet(static_cast<uint8_t>((out.littleEndian() ? giop::kFlagLittleEndian : 0) |
                                        (more ? giop::kFlagMoreFragments : 0)));
    out.writeOctet(type);
    out.writeUInt32(static_cast<uint32_t>(size - giop::kHeaderSize));
    out.writeUInt32(request.requestId);
    if (type == giop::kReply) {
        out.writeUInt32(giop::kNoException);
        out.writeUInt32(0);
    }
    bytes.insert(bytes.end(), out.bytes().begin(), out.bytes().end());
    bytes.resize(bytes.size() + size - out.bytes().size(), 0);
}

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"octets-whole", "octet sequence, one message",
         [](const RecordedRequest&) {
             return ScriptedReply::noException([](OrbStream& out) {
                 out.writeOctetSeq(std::vector<uint8_t>(kCap - 4096, 0x5A));
             });
         },
         [](OrbStream& in) { in.readOctetSeq(); }},
        {"octets-64k", "octet sequence, 64 KiB fragments",
         [](const RecordedRequest&) {
             return ScriptedReply::noException([](OrbStream& out) {
                        out.writeOctetSeq(std::vector<uint8_t>(kCap - 64 * 1024, 0x5A));
                    })
                 .fragmented(64 * 1024);
         },
         [](OrbStream& in) { in.readOctetSeq(); }},
        {"octets-8", "octet sequence, 8-octet fragments",
         [](const RecordedRequest&) {
             // Each fragment costs 16 header octets and 16 of bookkeeping
             // beside its 8 of data.
             return ScriptedReply::noException([](OrbStream& out) {
                        out.writeOctetSeq(std::vector<uint8_t>(kCap / 5 - 4096, 0x5A));
                    })
                 .fragmented(8);
         },
         [](OrbStream& in) { in.readOctetSeq(); }},
        {"names", "Name of empty components",
         [](const RecordedRequest&) {
             return ScriptedReply::noException([](OrbStream& out) {
                 const int n = static_cast<int>((kCap - 4096) / 16);
                 out.writeULong(n);
                 for (int i = 0; i < n; ++i) {
                     out.writeString("");
                     out.writeString("");
                 }
             });
         },
         [](OrbStream& in) {
             c_NmNameComponentSeq name;
             name.readMe(in, 0);
         }},
        {"bindings", "BindingList of empty names",
         [](const RecordedRequest&) {
             return ScriptedReply::noException([](OrbStream& out) {
                 const int n = static_cast<int>((kCap - 4096) / 8);
                 out.writeULong(n);
                 for (int i = 0; i < n; ++i) {
                     out.writeULong(0);
                     out.writeULong(0);
                 }
             });
         },
         [](OrbStream& in) {
             c_NmBindingSeq list;
             list.readMe(in, 0);
         }},
        {"endless", "empty GIOP 1.1 fragments without end",
         [](const RecordedRequest&) {
             std::vector<uint8_t> start = {'G', 'I', 'O', 'P', 1, 1, 0x02, 1, 0, 0, 0, 12,
                                           0,   0,   0,   0,   0, 0, 0,    1, 0, 0, 0, 0};
             return ScriptedReply::raw(start).thenRepeat(
                 {'G', 'I', 'O', 'P', 1, 1, 0x02, 7, 0, 0, 0, 0});
         },
         // A reply decoded while it arrives fails here, at the cap.
         [](OrbStream& in) { in.readOctet(); }},
        // Hostile-peer rows at a raised cap.
        {"profile-whole", "250 MB IIOP profile, one message",
         [](const RecordedRequest&) { return ScriptedReply::noException(writeLargeReference); },
         readLargeIor, kRaisedCapMiB},
        {"profile-1m", "250 MB IIOP profile, 1 MiB fragments",
         [](const RecordedRequest&) {
             return ScriptedReply::noException(writeLargeReference).fragmented(kMiB);
         },
         readLargeIor, kRaisedCapMiB},
        // The same made into an object reference, which keeps the IOR and
        // its decoded key beside the profile's octets.
        {"profile-object", "250 MB IIOP profile as an object",
         [](const RecordedRequest&) { return ScriptedReply::noException(writeLargeReference); },
         [](OrbStream& in) { in.readObject(); }, kRaisedCapMiB},
        {"past-cap", "200 MB Reply + 200 MB Fragment, cap",
         [](const RecordedRequest& request) {
             std::vector<uint8_t> bytes;
             bytes.reserve(2 * kHalfOctets);
             appendMessage(bytes, request, giop::kReply, true, kHalfOctets);
             appendMessage(bytes, request, giop::kFragment, false, kHalfOctets);
             return ScriptedReply::raw(std::move(bytes));
         },
         // MARSHAL at the cap once the Fragment's header comes, with the
         // Reply's end or later.
         [](OrbStream& in) { in.receiveAll(); }, kRaisedCapMiB},
    };
    return all;
}

size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Heap octets per binding of a decoded list of n bindings, each with a name
// of one component ("binding-<i>", "kind") or an empty name.
double heapPerBinding(int n, bool emptyNames) {
    OrbStream out;
    if (emptyNames) {
        out.writeULong(n);
        for (int i = 0; i < n; ++i) {
            out.writeULong(0);
            out.writeULong(0);
        }
    } else {
        writeBindingList(out, n);
    }
    OrbStream in(out.bytes(), out.littleEndian());
    const size_t before = heapInUse();
    c_NmBindingSeq list;
    list.readMe(in, 0);
    return static_cast<double>(heapInUse() - before) / n;
}

[[noreturn]] void serve(int readyFd, int stopFd) {
    ScriptedGiopServer server;
    server.setHandler([](const RecordedRequest& request) {
        for (const Case& c : cases()) {
            if (request.operation == c.operation) return c.reply(request);
        }
        return ScriptedReply::noException();
    });
    const uint16_t port = server.port();
    if (write(readyFd, &port, sizeof port) != sizeof port) _exit(1);
    char ignored;
    while (read(stopFd, &ignored, 1) > 0) {
    }
    _exit(0);  // without destructors: a client may still be connected
}

}  // namespace

int main() {
    int ready[2];
    int stop[2];
    if (pipe(ready) != 0 || pipe(stop) != 0) return 1;
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        close(stop[1]);
        serve(ready[1], stop[0]);
    }
    close(ready[1]);
    close(stop[0]);
    uint16_t port = 0;
    if (read(ready[0], &port, sizeof port) != sizeof port) return 1;

    std::printf("%-40s %8s %12s %14s %14s %10s\n", "reply", "cap MiB", "octets", "received MiB",
                "decoded MiB", "outcome");
    for (const Case& c : cases()) {
        OrbSettings settings;
        settings.deadline = std::chrono::milliseconds(20000);
        auto core = OrbCore::create(settings);
        const int32_t capMiB = c.capMiB != 0 ? c.capMiB : static_cast<int32_t>(kCap / kMiB);
        core->setOption(-capMiB);
        auto ref = core->stringToObject("corbaloc::1.1@127.0.0.1:" + std::to_string(port) + "/k")
                       ->getObjRef();
        resetPeak();
        const size_t base = statusKiB("VmRSS:");
        size_t received = 0;
        size_t decoded = 0;
        size_t octets = 0;
        std::string outcome = "ok";
        try {
            auto request = ref->createRequest(c.operation, 0);
            request->invoke(false);
            received = statusKiB("VmHWM:");
            c.decode(request->replyStream());
            decoded = statusKiB("VmHWM:");
            octets = request->replyStream().received();
        } catch (const OrbError& error) {
            if (received == 0) received = statusKiB("VmHWM:");
            decoded = statusKiB("VmHWM:");
            outcome = error.what();
            outcome = outcome.substr(0, 60);
        }
        std::printf("%-40s %8d %12zu %14.1f %14.1f   %s\n", c.what, capMiB, octets,
                    static_cast<double>(received - base) / 1024.0,
                    static_cast<double>(decoded - base) / 1024.0, outcome.c_str());
    }
    close(stop[1]);
    waitpid(child, nullptr, 0);

    std::printf("\n%-40s %12s %14s\n", "decoded BindingList, heap per binding", "bindings",
                "octets");
    for (const int n : {1000, 100000}) {
        std::printf("%-40s %12d %14.1f\n", "one component, 13 + 4 characters", n,
                    heapPerBinding(n, false));
    }
    std::printf("%-40s %12d %14.1f\n", "empty names", 100000, heapPerBinding(100000, true));
    return 0;
}
