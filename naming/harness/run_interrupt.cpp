#include "naming/harness/run_interrupt.hpp"

#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstring>

namespace quorvel::naming::harness {

namespace {

volatile std::sig_atomic_t noted = 0;
struct sigaction previousInt;
struct sigaction previousTerm;
// What a second signal writes before it ends the program, made beforehand.
char leftBehind[512];
volatile std::sig_atomic_t leftBehindLength = 0;

// Async-signal-safe: the first signal is one store; a second one (the run
// would not stop, or its clean-up takes long) writes the note and ends the
// program at once, as the signal would.
extern "C" void noteSignal(int signalNumber) {
    if (noted == 0) {
        noted = signalNumber;
        return;
    }
    if (leftBehindLength > 0) {
        [[maybe_unused]] const ssize_t written =
            ::write(STDERR_FILENO, leftBehind, static_cast<size_t>(leftBehindLength));
    }
    ::_exit(128 + signalNumber);
}

}  // namespace

void InterruptGuard::noteLeftBehind(const std::string& text) {
    leftBehindLength = 0;
    const size_t length = std::min(text.size(), sizeof leftBehind - 1);
    std::memcpy(leftBehind, text.data(), length);
    leftBehind[length] = '\n';
    leftBehindLength = static_cast<std::sig_atomic_t>(length + 1);
}

InterruptGuard::InterruptGuard() {
    noted = 0;
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking wait wakes up, and the ORB's own deadline
    // still bounds the call it belongs to.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
}

InterruptGuard::~InterruptGuard() {
    leftBehindLength = 0;
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
}

int InterruptGuard::caught() { return noted; }

void stopIfInterrupted() {
    if (InterruptGuard::caught() != 0) throw RunInterrupted();
}

std::string signalName(int number) {
    return number == SIGINT ? "SIGINT" : number == SIGTERM ? "SIGTERM" : std::to_string(number);
}

}  // namespace quorvel::naming::harness
