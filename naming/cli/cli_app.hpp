// quorvel-cli as a function: parses the arguments, runs one command, prints
// its output to out and an error to err as one line. Returns the exit code.
#pragma once

#include <iosfwd>

namespace quorvel::naming::cli {

namespace CliExit {
inline constexpr int kOk = 0;
inline constexpr int kUserException = 1;  // NotFound, AlreadyBound, NotEmpty, ...
inline constexpr int kUsage = 2;
inline constexpr int kSystem = 3;  // system exceptions, transport failures
}  // namespace CliExit

int runQuorvelCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace quorvel::naming::cli
