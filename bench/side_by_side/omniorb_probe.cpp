// omniORB's client in a process of its own: cold start and peak memory of
// a list.
#include "omniorb_client.hpp"
#include "probe_protocol.hpp"

#include <exception>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "cold" && argc == 4) {
            OmniOrbClient client(size_t{2} * 1024 * 1024);
            auto root = client.context(argv[2]);
            return omniOrbResolve(*root, *omniOrbName(argv[3], "")) ? 0 : 1;
        }
        if (mode == "memory" && argc == 5) {
            OmniOrbClient client(static_cast<size_t>(std::stoi(argv[4])) * 1024 * 1024);
            auto context = client.context(argv[2]);
            const long before = procStatusKiB("VmRSS").value_or(0);
            return printMemoryLine(before, omniOrbList(*context, std::stoi(argv[3])));
        }
        std::cerr << "usage: sbs_omniorb_probe cold URL ID | memory URL HOW_MANY MiB\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "sbs_omniorb_probe: " << e.what() << "\n";
        return 1;
    } catch (...) {
        std::cerr << "sbs_omniorb_probe: a CORBA exception\n";
        return 1;
    }
}
