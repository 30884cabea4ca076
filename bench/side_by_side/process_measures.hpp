// What the benchmark counts besides time: system calls and user-space
// instructions of the calling thread (perf events), and the process's
// memory from /proc/self/status.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel::bench {

// Monotonic time in nanoseconds.
uint64_t nowNs();

// A perf event counting on the calling thread only. Unavailable (no
// permission, no tracefs, no hardware counters) leaves it empty.
class ThreadEventCounter {
public:
    // Entries into system calls: the tracepoint raw_syscalls:sys_enter.
    static ThreadEventCounter systemCalls();
    // Instructions retired in user space.
    static ThreadEventCounter userInstructions();

    ThreadEventCounter(ThreadEventCounter&& other) noexcept;
    ThreadEventCounter& operator=(ThreadEventCounter&&) = delete;
    ~ThreadEventCounter();

    bool available() const { return fd_ >= 0; }
    // Why it is not available.
    const std::string& problem() const { return problem_; }
    // Counts from zero until stop(), which gives the count.
    void start();
    uint64_t stop();

private:
    ThreadEventCounter(uint32_t type, uint64_t config, bool userOnly);

    int fd_ = -1;
    std::string problem_;
};

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); none when missing.
std::optional<long> procStatusKiB(const std::string& field);

}  // namespace quorvel::bench
