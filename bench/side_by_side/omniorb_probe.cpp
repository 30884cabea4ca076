// omniORB's client in a process of its own: start and resolves, peak
// memory of a list.
#include "bench/side_by_side/omniorb_client.hpp"
#ifdef QUORVEL_BENCH_OMNIORB_TLS
#include "bench/side_by_side/omniorb_tls.hpp"
#endif
#include "bench/side_by_side/probe_protocol.hpp"

#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace quorvel::bench;

namespace {
// omniORB's own default giopMaxMsgSize.
constexpr size_t kOmniOrbDefaultMessage = size_t{2} * 1024 * 1024;
// threads mode: argv[2] URL, [3] prefix, [4] threads, [5] slice in ms.
// omniORB as it comes: its own defaults for connections per server.
int threadsMode(char** argv) {
    OmniOrbClient client(kOmniOrbDefaultMessage);
    auto root = client.context(argv[2]);
    const int threads = std::stoi(argv[4]);
    // Each thread's name and its object, taken before any thread runs.
    std::vector<std::shared_ptr<OmniOrbName>> names;
    std::vector<std::shared_ptr<OmniOrbObject>> objects;
    for (int t = 0; t < threads; ++t) {
        names.push_back(omniOrbName(argv[3] + std::to_string(t), ""));
        objects.push_back(omniOrbResolveObject(*root, *names.back()));
        for (int other = 0; other < t; ++other) {
            if (omniOrbSameObject(*objects[static_cast<size_t>(other)], *objects.back()))
                throw std::runtime_error("the threads' names are not bound to distinct objects");
        }
    }
    if (!omniOrbSameObject(*objects.front(), *objects.front()))
        throw std::runtime_error("the threads' names are not bound");
    return printThreadLines(
        runThreads(threads, kWarmCallsPerThread, std::stoi(argv[5]), [&](int t) {
            const auto i = static_cast<size_t>(t);
            return omniOrbResolvesTo(*root, *names[i], *objects[i]);
        }));
}

}  // namespace

int main(int argc, char** argv) {
    try {
#ifdef QUORVEL_BENCH_OMNIORB_TLS
        // Before the ORB starts: its SSL transport reads the CA then.
        omniOrbUseTls(requiredEnvironment("QUORVEL_TLS_CA"));
#endif
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "resolve" && argc == 5) {
            OmniOrbClient client(kOmniOrbDefaultMessage);
            auto root = client.context(argv[2]);
            const auto name = omniOrbName(argv[3], "");
            for (int i = std::stoi(argv[4]); i > 0; --i) {
                if (!omniOrbResolve(*root, *name)) return 1;
            }
            return 0;
        }
        if (mode == "list" && argc == 6) {
            OmniOrbClient client(static_cast<size_t>(std::stoi(argv[5])) * 1024 * 1024);
            auto context = client.context(argv[2]);
            const int32_t howMany = std::stoi(argv[3]);
            for (int i = std::stoi(argv[4]); i > 0; --i) omniOrbList(*context, howMany);
            return 0;
        }
        if (mode == "memory" && argc == 5) {
            OmniOrbClient client(static_cast<size_t>(std::stoi(argv[4])) * 1024 * 1024);
            auto context = client.context(argv[2]);
            const long before = procStatusKiB("VmRSS").value_or(0);
            return printMemoryLine(before, omniOrbList(*context, std::stoi(argv[3])));
        }
        if (mode == "first" && argc == 4) {
            OmniOrbClient client(kOmniOrbDefaultMessage);
            return printFirstCallLine([&] {
                return omniOrbResolve(*client.context(argv[2]), *omniOrbName(argv[3], ""));
            });
        }
        if (mode == "threads" && argc == 6) return threadsMode(argv);
        std::cerr
            << "usage: sbs_omniorb_probe resolve URL ID COUNT | list URL HOW_MANY COUNT MiB | "
               "memory URL HOW_MANY MiB | first URL ID | threads URL PREFIX THREADS SLICE_MS\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "sbs_omniorb_probe: " << e.what() << "\n";
        return 1;
    } catch (...) {
        std::cerr << "sbs_omniorb_probe: a CORBA exception\n";
        return 1;
    }
}
