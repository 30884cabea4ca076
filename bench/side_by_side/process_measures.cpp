#include "bench/side_by_side/process_measures.hpp"

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

namespace quorvel::bench {

uint64_t nowNs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

namespace {

std::optional<uint64_t> syscallTracepointId() {
    for (const char* path : {"/sys/kernel/tracing/events/raw_syscalls/sys_enter/id",
                             "/sys/kernel/debug/tracing/events/raw_syscalls/sys_enter/id"}) {
        std::ifstream in(path);
        uint64_t id = 0;
        if (in >> id) return id;
    }
    return std::nullopt;
}

}  // namespace

ThreadEventCounter ThreadEventCounter::systemCalls() {
    const auto id = syscallTracepointId();
    if (!id) {
        ThreadEventCounter none(PERF_TYPE_MAX, 0, false);
        none.problem_ = "raw_syscalls:sys_enter is not readable in tracefs";
        return none;
    }
    return ThreadEventCounter(PERF_TYPE_TRACEPOINT, *id, false);
}

ThreadEventCounter ThreadEventCounter::userInstructions() {
    return ThreadEventCounter(PERF_TYPE_HARDWARE, PERF_COUNT_HW_INSTRUCTIONS, true);
}

ThreadEventCounter::ThreadEventCounter(uint32_t type, uint64_t config, bool userOnly) {
    if (type == PERF_TYPE_MAX) return;
    perf_event_attr attr{};
    attr.size = sizeof attr;
    attr.type = type;
    attr.config = config;
    attr.disabled = 1;
    attr.exclude_kernel = userOnly ? 1 : 0;
    attr.exclude_hv = 1;
    // pid 0, cpu -1: this thread, on whichever CPU it runs.
    const long fd = ::syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0);
    if (fd < 0) {
        problem_ = std::string("perf_event_open: ") + std::strerror(errno);
        return;
    }
    fd_ = static_cast<int>(fd);
}

ThreadEventCounter::ThreadEventCounter(ThreadEventCounter&& other) noexcept
    : fd_(other.fd_), problem_(std::move(other.problem_)) {
    other.fd_ = -1;
}

ThreadEventCounter::~ThreadEventCounter() {
    if (fd_ >= 0) ::close(fd_);
}

void ThreadEventCounter::start() {
    if (fd_ < 0) return;
    ::ioctl(fd_, PERF_EVENT_IOC_RESET, 0);
    ::ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
}

uint64_t ThreadEventCounter::stop() {
    if (fd_ < 0) return 0;
    ::ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
    uint64_t count = 0;
    if (::read(fd_, &count, sizeof count) != static_cast<ssize_t>(sizeof count)) return 0;
    return count;
}

std::optional<long> procStatusKiB(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = field + ":";
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) != 0) continue;
        std::istringstream value(line.substr(prefix.size()));
        long kib = 0;
        if (value >> kib) return kib;
    }
    return std::nullopt;
}

}  // namespace quorvel::bench
