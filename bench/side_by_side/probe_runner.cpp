#include "bench/side_by_side/probe_runner.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <stdexcept>

extern char** environ;

namespace quorvel::bench {

namespace {

// coreutils' timeout: 124 when it ended the program with TERM, 137 when it
// had to KILL it.
constexpr int kTimedOut = 124;
constexpr int kKilledAfterTimeout = 137;

std::string howItEnded(int spawnError, int status, int timeoutSeconds) {
    if (spawnError != 0) return std::string("not started: ") + std::strerror(spawnError);
    if (WIFSIGNALED(status)) {
        return "killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
               ::strsignal(WTERMSIG(status)) + ")";
    }
    const int code = WEXITSTATUS(status);
    if (code == kTimedOut || code == kKilledAfterTimeout) {
        return "still running after " + std::to_string(timeoutSeconds) + " s, ended";
    }
    if (code > 128) {
        return "killed by signal " + std::to_string(code - 128) + " (" + ::strsignal(code - 128) +
               ")";
    }
    return "exit status " + std::to_string(code);
}

}  // namespace

std::string runProbe(const std::vector<std::string>& args, int outputFd, int timeoutSeconds) {
    std::vector<std::string> bounded{"timeout", "--kill-after=5", std::to_string(timeoutSeconds)};
    bounded.insert(bounded.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (const std::string& arg : bounded) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], outputFd);
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    std::string output;
    if (error == 0) {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) output.append(buffer, n);
    }
    ::close(pipeFds[0]);
    int status = 0;
    if (error != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::string command;
        for (const std::string& arg : args) command += " " + arg;
        throw std::runtime_error("probe" + command + ": " +
                                 howItEnded(error, status, timeoutSeconds));
    }
    return output;
}

}  // namespace quorvel::bench
