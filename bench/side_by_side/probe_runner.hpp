// Running one probe process: arguments in, its output back, bounded in time.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

namespace quorvel::bench {

// Runs a program (looked up on PATH when args[0] has no slash) and gives
// what it wrote to outputFd (standard output or error). coreutils' timeout
// ends one that runs past timeoutSeconds. Throws when it does not exit 0,
// saying how it ended (its exit status, a signal, the timeout).
std::string runProbe(const std::vector<std::string>& args, int outputFd = STDOUT_FILENO,
                     int timeoutSeconds = 600);

}  // namespace quorvel::bench
