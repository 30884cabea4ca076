#include "check_interrupt.hpp"

#include <csignal>

namespace {

volatile std::sig_atomic_t noted = 0;
struct sigaction previousInt;
struct sigaction previousTerm;

// Async-signal-safe: one store.
extern "C" void noteSignal(int signalNumber) { noted = signalNumber; }

}  // namespace

InterruptGuard::InterruptGuard() {
    noted = 0;
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking wait wakes up, and the ORB's own deadline
    // still bounds the call it belongs to.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
}

InterruptGuard::~InterruptGuard() {
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
}

int InterruptGuard::caught() { return noted; }

void stopIfInterrupted() {
    if (InterruptGuard::caught() != 0) throw CheckInterrupted();
}
