// The raw replay in a process of its own: replays of a request, peak memory
// of a list reply.
#include "bench/side_by_side/probe_protocol.hpp"
#include "bench/side_by_side/raw_client.hpp"

#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

using namespace quorvel::bench;

int main(int argc, char** argv) {
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        if ((mode == "memory" && argc == 5) || (mode == "resolve" && argc == 6)) {
            std::ifstream in(argv[4], std::ios::binary);
            const std::vector<uint8_t> request((std::istreambuf_iterator<char>(in)),
                                               std::istreambuf_iterator<char>());
            RawClient client(argv[2], static_cast<uint16_t>(std::stoi(argv[3])));
            if (mode == "resolve") {
                for (int i = std::stoi(argv[5]); i > 0; --i) client.call(request);
                return 0;
            }
            const long before = procStatusKiB("VmRSS").value_or(0);
            return printMemoryLine(before, static_cast<long>(client.call(request).size()));
        }
        std::cerr << "usage: sbs_raw_probe resolve HOST PORT REQUEST_FILE COUNT | memory HOST PORT "
                     "REQUEST_FILE\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "sbs_raw_probe: " << e.what() << "\n";
        return 1;
    }
}
