// The in-memory name server of the tests, answering every resolve after a
// fixed delay: a server of known service time for the load benchmark.
// Prints its target ("127.0.0.1:PORT") and serves until it is killed.
#include "scripted_name_server.hpp"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: delayed_name_server DELAY_MS\n");
        return 2;
    }
    ScriptedNameServer server;
    server.answerResolvesAfter(std::chrono::milliseconds(std::stoi(argv[1])));
    std::printf("%s\n", server.target().c_str());
    std::fflush(stdout);
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}
