// SIGINT and SIGTERM while a check or load run goes on: the handler only
// notes the signal; the run looks at the note between calls and stops, so
// that the scratch context is still removed. A second signal ends the
// program at once, after writing the note left for it (which scratch
// context stays).
#pragma once

#include <stdexcept>
#include <string>

namespace quorvel::naming::harness {

class InterruptGuard {
public:
    // Installs the handlers and clears the note; the destructor puts the
    // handlers found before back.
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    // The signal noted since the guard was made; 0: none.
    static int caught();
    // The line a second signal writes to standard error before the program
    // ends: what it leaves behind. Set from the runner's thread.
    static void noteLeftBehind(const std::string& text);
};

// Raised by a checkpoint once a signal is noted: the check (or the walk)
// is abandoned and the run ends.
class RunInterrupted : public std::runtime_error {
public:
    RunInterrupted() : std::runtime_error("interrupted") {}
};

// Raises RunInterrupted when a signal is noted.
void stopIfInterrupted();

// "SIGINT", "SIGTERM", else the number: how a report names the signal noted.
std::string signalName(int number);

}  // namespace quorvel::naming::harness
