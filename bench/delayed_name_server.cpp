// The in-memory name server of the tests, answering every resolve after a
// fixed delay: a server of known service time for the load benchmark.
// Prints its target ("127.0.0.1:PORT") and serves until it is killed.
#include "tests/support/scripted_name_server.hpp"

#include <sys/prctl.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

using namespace quorvel::test;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: delayed_name_server DELAY_MS\n");
        return 2;
    }
    // Its threads inherit a timer slack of 1 ns, so that the delay is
    // kept to within a few µs rather than Linux's default 50 µs.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    ScriptedNameServer server;
    server.answerResolvesAfter(std::chrono::milliseconds(std::stoi(argv[1])));
    std::printf("%s\n", server.target().c_str());
    std::fflush(stdout);
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}
