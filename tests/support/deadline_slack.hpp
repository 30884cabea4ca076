// How far past its deadline a call may end in a test on a loaded machine.
// The benchmark holds the ORB to 100 ms (bench/README.md); tests, which
// run beside other suites and under the sanitizers, allow this much.
#pragma once

#include <chrono>

namespace quorvel::test {

inline constexpr std::chrono::milliseconds kDeadlineSlack{300};

}  // namespace quorvel::test
