// The resident set of a process as /proc/<pid>/status gives it: now
// (VmRSS) and at its peak (VmHWM), in KiB; zero where a line is missing.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace quorvel::bench {

struct ProcessMemory {
    long rssKiB = 0;
    long hwmKiB = 0;
};

inline ProcessMemory readProcessMemory(const std::string& pid = "self") {
    ProcessMemory memory;
    std::ifstream status("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(status, line)) {
        std::istringstream fields(line);
        std::string key;
        long value = 0;
        fields >> key >> value;
        if (key == "VmRSS:") memory.rssKiB = value;
        if (key == "VmHWM:") memory.hwmKiB = value;
    }
    return memory;
}

}  // namespace quorvel::bench
