// Runs the built quorvel-cli, or another program, as a program: arguments
// in, standard output, standard error and exit code out, bounded in time.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace quorvel::test {

struct CliRun {
    int exitCode = -1;  // -1 when it had to be killed
    std::string out;
    std::string err;
};

// QUORVEL_NS and QUORVEL_TLS_* are unset for the child unless environment
// sets them ("NAME=value" entries, added to the test's own environment).
CliRun runCli(const std::vector<std::string>& args,
              const std::vector<std::string>& environment = {},
              std::chrono::milliseconds limit = std::chrono::seconds(60));

// Any program (looked up on PATH when argv[0] has no "/"), with the same
// environment rules and bound.
CliRun runProgram(std::vector<std::string> argv, const std::vector<std::string>& environment = {},
                  std::chrono::milliseconds limit = std::chrono::seconds(60));

// The same, started and left running: the test may signal it (pid) and
// then collects it with finishCli, bounded by limit from then on.
struct CliChild {
    int pid = -1;
    int outFd = -1;
    int errFd = -1;
};
CliChild startCli(const std::vector<std::string>& args,
                  const std::vector<std::string>& environment = {});
CliChild startProgram(std::vector<std::string> argv,
                      const std::vector<std::string>& environment = {});
CliRun finishCli(CliChild child, std::chrono::milliseconds limit = std::chrono::seconds(60));

// How many times part occurs in text.
size_t occurrences(const std::string& text, const std::string& part);

// Lines of a text, without their line ends.
std::vector<std::string> linesOf(const std::string& text);

}  // namespace quorvel::test
