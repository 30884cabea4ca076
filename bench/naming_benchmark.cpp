// Benchmarks of the naming types: decoding a large BindingList into
// bindings and names, and writing a Name, as the proxies do on every call.
#include "bench/binding_list_bytes.hpp"
#include "naming/types/nm_binding_seq.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "naming/types/nm_string_name.hpp"
#include "orb/cdr/orb_stream.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::bench;

namespace {

// A reply's BindingList decoded and dropped; kept out of line so that a
// profiler can count its instructions alone (callgrind --toggle-collect).
[[gnu::noinline]] int32_t decodeBindingList(const std::vector<uint8_t>& bytes, bool little) {
    OrbStream in(bytes, little);
    c_NmBindingSeq list;
    list.readMe(in, 0);
    return list.Length();
}

void BM_ReadBindingSeq(benchmark::State& state) {
    OrbStream written;
    writeBindingList(written, static_cast<int>(state.range(0)));
    const std::vector<uint8_t> bytes = written.bytes();
    for (auto _ : state) {
        benchmark::DoNotOptimize(decodeBindingList(bytes, written.littleEndian()));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Time per binding should not grow with the list. In a fresh process the
// 1,000 row pays for glibc handing the top of the heap back to the kernel
// after each list and faulting it in again: its trim threshold starts at
// 128 KiB and rises only once a larger mapped block was freed, as the
// larger rows' buffers are.
BENCHMARK(BM_ReadBindingSeq)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);

// A three-component Name built as the console builds it, then written.
void BM_WriteName(benchmark::State& state) {
    for (auto _ : state) {
        NmNameText components;
        for (int32_t i = 0; i < 3; ++i) {
            components.push_back({"component-" + std::to_string(i), "kind"});
        }
        const auto name = nameOf(components);
        OrbStream out;
        name->writeMe(out, 0);
        benchmark::DoNotOptimize(out.bytes().data());
    }
}
BENCHMARK(BM_WriteName);

}  // namespace

BENCHMARK_MAIN();
