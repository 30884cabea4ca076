// Quorvel in a process of its own: start and resolves, peak memory of a
// list.
#include "bench/side_by_side/probe_protocol.hpp"
#include "bench/side_by_side/quorvel_client.hpp"

#include "naming/proxies/nm_context.hpp"
#include "orb/api/orb_core.hpp"

#include <exception>
#include <iostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::bench;

namespace {

// threads mode: argv[2] URL, [3] prefix, [4] threads, [5] slice in ms,
// [6] connections per endpoint when given.
int threadsMode(int argc, char** argv) {
    QuorvelClient client;
    if (argc == 7) {
        client.orb().setOption(OrbCoreOption::kConnectionsPerEndpointBase + std::stoi(argv[6]));
    }
    auto root = client.context(argv[2]);
    const int threads = std::stoi(argv[4]);
    // Each thread's name and the key of its object, taken before any
    // thread runs; the objects are distinct, so a reply meant for another
    // thread shows as a wrong key.
    std::vector<std::shared_ptr<c_NmNameComponentSeq>> names;
    std::vector<std::string> keys;
    for (int t = 0; t < threads; ++t) {
        names.push_back(quorvelName(argv[3] + std::to_string(t), ""));
        keys.push_back(quorvelResolveKey(*root, names.back()));
    }
    if (std::set<std::string>(keys.begin(), keys.end()).size() != keys.size() ||
        keys.front().empty()) {
        throw std::runtime_error("the threads' names are not bound to distinct objects");
    }
    return printThreadLines(
        runThreads(threads, kWarmCallsPerThread, std::stoi(argv[5]), [&](int t) {
            const auto i = static_cast<size_t>(t);
            return quorvelResolveKey(*root, names[i]) == keys[i];
        }));
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "resolve" && argc == 5) {
            QuorvelClient client;
            auto root = client.context(argv[2]);
            const auto name = quorvelName(argv[3], "");
            for (int i = std::stoi(argv[4]); i > 0; --i) {
                if (!quorvelResolve(*root, name)) return 1;
            }
            return 0;
        }
        if (mode == "list" && argc == 6) {
            QuorvelClient client(std::stoi(argv[5]));
            auto context = client.context(argv[2]);
            const int32_t howMany = std::stoi(argv[3]);
            for (int i = std::stoi(argv[4]); i > 0; --i) quorvelList(*context, howMany);
            return 0;
        }
        if (mode == "memory" && argc == 5) {
            QuorvelClient client(std::stoi(argv[4]));
            auto context = client.context(argv[2]);
            const long before = procStatusKiB("VmRSS").value_or(0);
            return printMemoryLine(before, quorvelList(*context, std::stoi(argv[3])));
        }
        if (mode == "first" && argc == 4) {
            QuorvelClient client;
            return printFirstCallLine(
                [&] { return quorvelResolve(*client.context(argv[2]), quorvelName(argv[3], "")); });
        }
        if (mode == "threads" && (argc == 6 || argc == 7)) return threadsMode(argc, argv);
        std::cerr
            << "usage: sbs_quorvel_probe resolve URL ID COUNT | list URL HOW_MANY COUNT MiB | "
               "memory URL HOW_MANY MiB | first URL ID | threads URL PREFIX THREADS SLICE_MS "
               "[CONNECTIONS]\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "sbs_quorvel_probe: " << e.what() << "\n";
        return 1;
    }
}
