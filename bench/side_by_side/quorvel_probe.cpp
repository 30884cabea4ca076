// Quorvel in a process of its own: cold start and peak memory of a list.
#include "probe_protocol.hpp"
#include "quorvel_client.hpp"

#include "nm_context.hpp"

#include <exception>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "cold" && argc == 4) {
            QuorvelClient client;
            auto root = client.context(argv[2]);
            return quorvelResolve(*root, quorvelName(argv[3], "")) ? 0 : 1;
        }
        if (mode == "memory" && argc == 5) {
            QuorvelClient client(std::stoi(argv[4]));
            auto context = client.context(argv[2]);
            const long before = procStatusKiB("VmRSS").value_or(0);
            return printMemoryLine(before, quorvelList(*context, std::stoi(argv[3])));
        }
        std::cerr << "usage: sbs_quorvel_probe cold URL ID | memory URL HOW_MANY MiB\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "sbs_quorvel_probe: " << e.what() << "\n";
        return 1;
    }
}
