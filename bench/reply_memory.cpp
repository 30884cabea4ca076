// Peak memory of receiving and decoding one reply at the message cap.
// The scripted server runs in a child process, so that only the client's
// memory is counted. For each reply the peak resident set is reset
// (/proc/self/clear_refs), the call made and the peak read (VmHWM) twice:
// once the reply is received, and once it is decoded.
// Then the heap that a decoded BindingList holds per binding, counted by
// the allocator (mallinfo2), without the reply's own octets.
// Run: build/bench/reply_memory
#include "binding_list_bytes.hpp"
#include "scripted_giop_server.hpp"

#include "giop/giop_message.hpp"
#include "nm_binding_seq.hpp"
#include "nm_name_component_seq.hpp"
#include "api/orb_core.hpp"
#include "base/orb_error.hpp"
#include "base/orb_interfaces.hpp"
#include "api/orb_object_ref.hpp"
#include "invocation/orb_request.hpp"
#include "cdr/orb_stream.hpp"

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

namespace {

constexpr size_t kMiB = 1024 * 1024;
constexpr size_t kCap = giop::kDefaultMaxMessageSize;

size_t statusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field, 0) == 0) return std::stoul(line.substr(std::strlen(field)));
    }
    return 0;
}

void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Case {
    const char* operation;
    const char* what;
    std::function<ScriptedReply()> reply;    // built in the server process
    std::function<void(OrbStream&)> decode;  // run in the client
};

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"octets-whole", "octet sequence, one message",
         [] {
             return ScriptedReply::noException([](OrbStream& out) {
                 out.writeOctetSeq(std::vector<uint8_t>(kCap - 4096, 0x5A));
             });
         },
         [](OrbStream& in) { in.readOctetSeq(); }},
        {"octets-64k", "octet sequence, 64 KiB fragments",
         [] {
             return ScriptedReply::noException([](OrbStream& out) {
                        out.writeOctetSeq(std::vector<uint8_t>(kCap - 64 * 1024, 0x5A));
                    })
                 .fragmented(64 * 1024);
         },
         [](OrbStream& in) { in.readOctetSeq(); }},
        {"octets-8", "octet sequence, 8-octet fragments",
         [] {
             // Each fragment costs 16 header octets and 16 of bookkeeping
             // beside its 8 of data.
             return ScriptedReply::noException([](OrbStream& out) {
                        out.writeOctetSeq(std::vector<uint8_t>(kCap / 5 - 4096, 0x5A));
                    })
                 .fragmented(8);
         },
         [](OrbStream& in) { in.readOctetSeq(); }},
        {"names", "Name of empty components",
         [] {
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
         [] {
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
         [] {
             std::vector<uint8_t> start = {'G', 'I', 'O', 'P', 1, 1, 0x02, 1, 0, 0, 0, 12,
                                           0,   0,   0,   0,   0, 0, 0,    1, 0, 0, 0, 0};
             return ScriptedReply::raw(start).thenRepeat(
                 {'G', 'I', 'O', 'P', 1, 1, 0x02, 7, 0, 0, 0, 0});
         },
         // A reply decoded while it arrives fails here, at the cap.
         [](OrbStream& in) { in.readOctet(); }},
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
            if (request.operation == c.operation) return c.reply();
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

    std::printf("largest message: %zu MiB\n", kCap / kMiB);
    std::printf("%-40s %12s %14s %14s %10s\n", "reply", "octets", "received MiB", "decoded MiB",
                "outcome");
    for (const Case& c : cases()) {
        OrbSettings settings;
        settings.deadline = std::chrono::milliseconds(20000);
        auto core = OrbCore::create(settings);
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
            received = decoded = statusKiB("VmHWM:");
            outcome = error.what();
            outcome = outcome.substr(0, 60);
        }
        std::printf("%-40s %12zu %14.1f %14.1f   %s\n", c.what, octets,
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
