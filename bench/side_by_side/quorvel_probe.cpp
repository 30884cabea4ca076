// Quorvel in a process of its own: start and resolves, peak memory of a
// list.
#include "probe_protocol.hpp"
#include "quorvel_client.hpp"

#include "nm_context.hpp"

#include <exception>
#include <iostream>
#include <string>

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
        std::cerr
            << "usage: sbs_quorvel_probe resolve URL ID COUNT | list URL HOW_MANY COUNT MiB | "
               "memory URL HOW_MANY MiB\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "sbs_quorvel_probe: " << e.what() << "\n";
        return 1;
    }
}
