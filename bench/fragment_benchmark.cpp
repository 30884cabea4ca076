// Reassembly and decoding of one reply, whole and in small fragments: the
// time per octet of the reply must not depend on how it was cut. Each
// iteration feeds the wire octets to the assembler in the receive
// buffer's steps, then decodes the NotFound that the reply carries, or a
// run of unsigned longs whose GIOP 1.1 fragments each start a new
// alignment segment. Bytes processed are the reply's, so the rates of the
// whole and of the cut reply compare directly. With glibc's defaults the
// page faults of the decoded names' heap dominate and vary from run to
// run; MALLOC_TRIM_THRESHOLD_=1000000000 MALLOC_MMAP_THRESHOLD_=1000000000
// in the environment leave the CPU cost of reassembly and decoding alone.
#include "tests/support/scripted_giop_server.hpp"

#include "bench/binding_list_bytes.hpp"
#include "naming/types/nm_binding_seq.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "orb/api/orb_core.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/cdr/orb_stream.hpp"
#include "orb/giop/giop_message.hpp"
#include "orb/invocation/orb_request.hpp"
#include "orb/transport/giop_assembler.hpp"

#include <benchmark/benchmark.h>

#include <bit>
#include <cstring>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::test;

namespace {

constexpr size_t kReceiveStep = 64 * 1024;  // as the connection reads
constexpr int kComponents = 30000;

RecordedRequest requestOf(uint8_t minor) {
    RecordedRequest request;
    request.minor = minor;
    request.requestId = 1;
    return request;
}

// A NotFound reply whose rest_of_name holds n components.
std::vector<uint8_t> notFoundReply(uint8_t minor, size_t chunk, int n) {
    return ScriptedReply::userException("IDL:omg.org/CosNaming/NamingContext/NotFound:1.0",
                                        [n](OrbStream& out) {
                                            out.writeULong(0);
                                            out.writeULong(n);
                                            for (int i = 0; i < n; ++i) {
                                                out.writeString("c" + std::to_string(i));
                                                out.writeString("");
                                            }
                                        })
        .fragmented(chunk)
        .render(requestOf(minor));
}

ReceivedMessage assembled(const std::vector<uint8_t>& wire) {
    GiopAssembler assembler(giop::kDefaultMaxMessageSize, "bench");
    size_t at = 0;
    while (!assembler.done()) {
        const size_t step = std::min(kReceiveStep, wire.size() - at);
        at += assembler.feed(wire.data() + at, step);
    }
    return assembler.take();
}

void BM_NotFoundReply(benchmark::State& state) {
    const auto minor = static_cast<uint8_t>(state.range(0));
    const auto chunk = static_cast<size_t>(state.range(1));
    const std::vector<uint8_t> wire = notFoundReply(minor, chunk, kComponents);
    size_t messageSize = 0;
    for (auto _ : state) {
        ReceivedMessage message = assembled(wire);
        messageSize = message.bytes.size();
        OrbStream in = std::move(message).stream();
        giop::readReplyHeader(in, minor);
        in.readString();
        in.readULong();
        c_NmNameComponentSeq rest;
        rest.readMe(in, 0);
        benchmark::DoNotOptimize(rest.Length());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * messageSize));
    state.counters["fragments"] =
        chunk == 0 ? 1 : static_cast<double>(messageSize) / static_cast<double>(chunk);
}
// GIOP 1.minor, fragment size (0: one message).
BENCHMARK(BM_NotFoundReply)->Args({2, 0})->Args({2, 8})->Args({2, 64})->Args({1, 0})->Args({1, 8});

// The list(10000) reply as a name server sends it: one GIOP 1.0 message,
// or GIOP 1.2 cut as omniNames cuts it (a Reply and Fragments of 8 KiB),
// reassembled in the receive buffer's steps and its bindings decoded. The
// two rows differ only by the fragments.
void BM_BindingListReply(benchmark::State& state) {
    const auto minor = static_cast<uint8_t>(state.range(0));
    const auto chunk = static_cast<size_t>(state.range(1));
    constexpr int kBindings = 10000;
    ScriptedReply reply = ScriptedReply::noException(
        [](OrbStream& out) { quorvel::bench::writeBindingList(out, kBindings); });
    if (chunk > 0) reply.fragmented(chunk);
    const std::vector<uint8_t> wire = reply.render(requestOf(minor));
    for (auto _ : state) {
        ReceivedMessage message = assembled(wire);
        OrbStream in = std::move(message).stream();
        giop::readReplyHeader(in, minor);
        c_NmBindingSeq bindings;
        bindings.readMe(in, 0);
        if (bindings.Length() != kBindings) state.SkipWithError("wrong binding count");
        benchmark::DoNotOptimize(bindings.Length());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * wire.size()));
}
// GIOP 1.minor, fragment size (0: one message).
BENCHMARK(BM_BindingListReply)->Args({0, 0})->Args({2, 8192 - 16});

// n unsigned longs in GIOP 1.1: in one Reply, or one per Fragment of four
// octets, where each fragment's data aligns four octets off the last one's
// and so opens a segment.
std::vector<uint8_t> ulongReply(bool misalignedFragments, int n) {
    const bool little = std::endian::native == std::endian::little;
    auto header = [little](uint8_t type, bool more, uint32_t size) {
        std::vector<uint8_t> bytes = {
            'G',  'I', 'O', 'P', 1, 1, static_cast<uint8_t>((little ? 1 : 0) | (more ? 2 : 0)),
            type, 0,   0,   0,   0};
        std::memcpy(bytes.data() + 8, &size, sizeof size);
        return bytes;
    };
    auto word = [](uint32_t value) {
        std::vector<uint8_t> bytes(4);
        std::memcpy(bytes.data(), &value, sizeof value);
        return bytes;
    };
    std::vector<uint8_t> wire;
    auto append = [&wire](const std::vector<uint8_t>& part) {
        wire.insert(wire.end(), part.begin(), part.end());
    };
    const uint32_t replyHeader = 12;  // no contexts, id 1, NO_EXCEPTION
    if (!misalignedFragments) {
        append(header(giop::kReply, false, replyHeader + 4 * static_cast<uint32_t>(n)));
    } else {
        append(header(giop::kReply, true, replyHeader));
    }
    append(word(0));
    append(word(1));
    append(word(giop::kNoException));
    for (int i = 0; i < n; ++i) {
        if (misalignedFragments) append(header(giop::kFragment, i + 1 < n, 4));
        append(word(static_cast<uint32_t>(i)));
    }
    return wire;
}

void BM_ULongReply(benchmark::State& state) {
    const bool fragments = state.range(0) != 0;
    constexpr int kWords = 100000;
    const std::vector<uint8_t> wire = ulongReply(fragments, kWords);
    size_t messageSize = 0;
    size_t segments = 0;
    for (auto _ : state) {
        ReceivedMessage message = assembled(wire);
        messageSize = message.bytes.size();
        segments = message.segments.size();
        OrbStream in = std::move(message).stream();
        giop::readReplyHeader(in, 1);
        uint64_t sum = 0;
        for (int i = 0; i < kWords; ++i) sum += in.readUInt32();
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * messageSize));
    state.counters["segments"] = static_cast<double>(segments);
}
// 0: one message; 1: a misaligned Fragment per unsigned long.
BENCHMARK(BM_ULongReply)->Arg(0)->Arg(1);

// The hostile case over loopback: a NotFound of 120,000 components in
// 8-octet GIOP 1.2 fragments (240,000 fragments), received and decoded.
void BM_LoopbackNotFoundIn8OctetFragments(benchmark::State& state) {
    ScriptedGiopServer server;
    const std::vector<uint8_t> wire = notFoundReply(2, 8, 120000);
    server.setHandler([&wire](const RecordedRequest&) { return ScriptedReply::raw(wire); });
    auto core = OrbCore::create();
    for (auto _ : state) {
        // A fresh connection each time, so that the reply's request id 1 fits.
        auto fresh = OrbCore::create();
        auto ref = fresh->stringToObject(server.corbaloc("NameService", "1.2"))->getObjRef();
        auto request = ref->createRequest("resolve", 0);
        const bool user = request->invoke(true);
        OrbStream& in = request->replyStream();
        in.readString();
        in.readULong();
        c_NmNameComponentSeq rest;
        rest.readMe(in, 0);
        benchmark::DoNotOptimize(user);
        benchmark::DoNotOptimize(rest.Length());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * wire.size()));
}
BENCHMARK(BM_LoopbackNotFoundIn8OctetFragments)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
