// The raw replay in a process of its own: peak memory of a list reply.
#include "probe_protocol.hpp"
#include "raw_client.hpp"

#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    try {
        if (argc == 5 && std::string(argv[1]) == "memory") {
            std::ifstream in(argv[4], std::ios::binary);
            const std::vector<uint8_t> request((std::istreambuf_iterator<char>(in)),
                                               std::istreambuf_iterator<char>());
            RawClient client(argv[2], static_cast<uint16_t>(std::stoi(argv[3])));
            const long before = procStatusKiB("VmRSS").value_or(0);
            return printMemoryLine(before, static_cast<long>(client.call(request).size()));
        }
        std::cerr << "usage: sbs_raw_probe memory HOST PORT REQUEST_FILE\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "sbs_raw_probe: " << e.what() << "\n";
        return 1;
    }
}
