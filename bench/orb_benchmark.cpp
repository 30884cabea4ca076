// Benchmarks of the ORB: decoding a large binding list as a name server
// sends it, writing request bodies, and whole calls over loopback.
#include "bench/binding_list_bytes.hpp"
#include "tests/support/omninames_server.hpp"
#include "tests/support/scripted_giop_server.hpp"

#include "orb/api/orb_core.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/cdr/orb_stream.hpp"
#include "orb/giop/giop_message.hpp"
#include "orb/invocation/orb_request.hpp"

#include <benchmark/benchmark.h>

using namespace quorvel::orb;
using namespace quorvel::test;
using namespace quorvel::bench;

namespace {

void BM_DecodeBindingList(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    OrbStream written;
    writeBindingList(written, n);
    const std::vector<uint8_t> bytes = written.bytes();
    for (auto _ : state) {
        OrbStream in(bytes, written.littleEndian());
        const int32_t count = in.readULong();
        in.checkCount(count, 12);
        size_t total = 0;
        for (int32_t i = 0; i < count; ++i) {
            in.readULong();
            total += in.readString().size();
            total += in.readString().size();
            in.readULong();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeBindingList)->Arg(100)->Arg(10000);

// Writing a three-component name and placing it behind a GIOP 1.0 header,
// which recomputes the padding.
void BM_BuildRequest(benchmark::State& state) {
    for (auto _ : state) {
        OrbStream body;
        body.writeULong(3);
        for (const char* id : {"first", "second", "third"}) {
            body.writeString(id);
            body.writeString("");
        }
        giop::RequestMessage message;
        message.minor = 0;
        message.requestId = 7;
        message.operation = "resolve";
        message.objectKey = {'N', 'a', 'm', 'e', 'S', 'e', 'r', 'v', 'i', 'c', 'e'};
        benchmark::DoNotOptimize(giop::buildRequest(message, body));
    }
}
BENCHMARK(BM_BuildRequest);

// One call over loopback to the scripted server: request, reply, decode.
void BM_LoopbackCall(benchmark::State& state) {
    ScriptedGiopServer server;
    server.setHandler([](const RecordedRequest&) {
        return ScriptedReply::noException([](OrbStream& out) { out.writeBoolean(true); });
    });
    auto core = OrbCore::create();
    auto ref = core->stringToObject(server.corbaloc("NameService", "1.2"))->getObjRef();
    for (auto _ : state) {
        auto request = ref->createRequest("_is_a", 0);
        request->argStream().writeString("IDL:omg.org/CosNaming/NamingContext:1.0");
        request->invoke(false);
        benchmark::DoNotOptimize(request->replyStream().readBoolean());
    }
}
BENCHMARK(BM_LoopbackCall)->Iterations(2000);

// A one-component name, as a naming context's operations take it.
void writeName(OrbStream& out, const char* id) {
    out.writeULong(1);
    out.writeString(id);
    out.writeString("");
}

// resolve against a real omniNames on loopback, on a warm connection: the
// request path as a name server sees it. Run under strace or perf to count
// the system calls of one request (the benchmark's own thread makes them).
void BM_ResolveOmniNames(benchmark::State& state) {
    OmniNamesServer names;
    auto core = OrbCore::create();
    const std::string version = state.range(0) == 0 ? "1.0" : "1.2";
    auto root = core->stringToObject(names.corbaloc("NameService", version));
    auto ref = root->getObjRef();
    auto bind = ref->createRequest("rebind", 0);
    writeName(bind->argStream(), "bench");
    bind->argStream().writeObject(root);
    bind->invoke(true);
    for (auto _ : state) {
        auto request = ref->createRequest("resolve", 0);
        writeName(request->argStream(), "bench");
        if (request->invoke(true)) state.SkipWithError("resolve raised a user exception");
        benchmark::DoNotOptimize(request->replyStream().readObject());
    }
}
BENCHMARK(BM_ResolveOmniNames)->Arg(0)->Arg(2)->Iterations(20000);

// list of n bindings from a real omniNames in one call: omniNames sends the
// reply in fragments while it marshals it, so decoding can overlap them.
void BM_ListOmniNames(benchmark::State& state) {
    const auto n = static_cast<uint32_t>(state.range(0));
    OmniNamesServer names;
    auto core = OrbCore::create();
    auto root = core->stringToObject(names.corbaloc("NameService", "1.2"));
    auto ref = root->getObjRef();
    for (uint32_t i = 0; i < n; ++i) {
        auto bind = ref->createRequest("rebind", 0);
        writeName(bind->argStream(), ("binding-" + std::to_string(i)).c_str());
        bind->argStream().writeObject(root);
        bind->invoke(true);
    }
    for (auto _ : state) {
        auto request = ref->createRequest("list", 0);
        request->argStream().writeULong(static_cast<int32_t>(n));
        request->invoke(false);
        OrbStream& in = request->replyStream();
        const int32_t count = in.readULong();
        size_t total = 0;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t components = in.readULong();
            for (int32_t c = 0; c < components; ++c) {
                total += in.readString().size();
                total += in.readString().size();
            }
            in.readULong();  // binding type
        }
        benchmark::DoNotOptimize(in.readObject());  // the iterator, nil here
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_ListOmniNames)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
