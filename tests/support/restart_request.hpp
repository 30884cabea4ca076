// A restart that a run of quorvel-cli check asks the test for through its
// --restart-cmd: the command makes a file in the test's folder and waits,
// bounded, until the test has restarted its server and removed the file;
// it fails when that does not happen in time.
#pragma once

#include <string>

namespace quorvel::test {

class RestartRequest {
public:
    explicit RestartRequest(const std::string& folder);

    // The shell command for --restart-cmd; it waits at most 10 s.
    std::string command() const;
    // True while a restart is asked and not yet answered.
    bool asked() const;
    // The restart is done: the waiting command ends with exit code 0.
    void answer() const;

private:
    std::string file_;
};

}  // namespace quorvel::test
