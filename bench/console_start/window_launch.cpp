// Launch to window mapped, timed from outside: watches the root window of
// the X display for MapNotify, starts each program in turn, and stops the
// clock when a top-level window whose _NET_WM_PID is that program's is
// mapped. Then reads the program's resident set and ends it. Programs run
// interleaved, their order turned round every repetition.
//
//   window_launch RUNS PROGRAM...
//
// Prints one line per program: its path, the median, lowest and highest
// launch time in ms, the median VmRSS and VmHWM at mapping in KiB, and
// the median of its time over the last program's within each repetition.
#include "bench/console_start/process_memory.hpp"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quorvel::bench;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kMapTimeout = std::chrono::seconds(20);
constexpr auto kExitTimeout = std::chrono::seconds(5);

struct Display {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t pidAtom = 0;
};

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "window_launch: %s\n", what.c_str());
    std::exit(1);
}

Display openDisplay() {
    Display display;
    int screenNumber = 0;
    display.connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(display.connection)) fail("cannot open the X display");
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(display.connection));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
    display.root = screens.data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(display.connection, display.root, XCB_CW_EVENT_MASK, &mask);
    // The atom's reply is also the round trip that puts the mask in place.
    const char name[] = "_NET_WM_PID";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(display.connection,
                              xcb_intern_atom(display.connection, 0, sizeof name - 1, name),
                              nullptr),
        &std::free);
    if (!atom) fail("no _NET_WM_PID atom");
    display.pidAtom = atom->atom;
    return display;
}

pid_t windowPid(const Display& display, xcb_window_t window) {
    const auto cookie =
        xcb_get_property(display.connection, 0, window, display.pidAtom, XCB_ATOM_CARDINAL, 0, 1);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(display.connection, cookie, nullptr), &std::free);
    if (!reply || xcb_get_property_value_length(reply.get()) != 4) return -1;
    uint32_t pid = 0;
    std::memcpy(&pid, xcb_get_property_value(reply.get()), 4);
    return static_cast<pid_t>(pid);
}

pid_t start(const std::string& program) {
    const pid_t pid = fork();
    if (pid < 0) fail("fork failed");
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

void stop(pid_t pid) {
    kill(pid, SIGTERM);
    const auto deadline = Clock::now() + kExitTimeout;
    while (Clock::now() < deadline) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Waits for the MapNotify of pid's top-level window; the time it arrived.
// A failure stops the program first, so that none is left running.
Clock::time_point awaitMapped(const Display& display, pid_t pid) {
    const auto deadline = Clock::now() + kMapTimeout;
    const int fd = xcb_get_file_descriptor(display.connection);
    while (Clock::now() < deadline) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(display.connection)) {
            const auto arrived = Clock::now();
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            const xcb_window_t window =
                mapped ? reinterpret_cast<xcb_map_notify_event_t*>(event)->window : 0;
            std::free(event);
            if (mapped && windowPid(display, window) == pid) return arrived;
        }
        if (xcb_connection_has_error(display.connection)) {
            stop(pid);
            fail("lost the X display");
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) fail("a program ended before its window showed");
        pollfd wait{fd, POLLIN, 0};
        poll(&wait, 1, 100);
    }
    stop(pid);
    fail("no window within the timeout");
}

template <typename T>
T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Samples {
    std::vector<double> ms;
    std::vector<long> rssKiB;
    std::vector<long> hwmKiB;
};

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) fail("usage: window_launch RUNS PROGRAM...");
    const int runs = std::atoi(argv[1]);
    if (runs < 1 || runs > 1000) fail("RUNS is 1 to 1000");
    const std::vector<std::string> programs(argv + 2, argv + argc);
    const Display display = openDisplay();

    std::vector<Samples> samples(programs.size());
    for (int run = 0; run < runs; ++run) {
        for (size_t k = 0; k < programs.size(); ++k) {
            const size_t index = run % 2 == 0 ? k : programs.size() - 1 - k;
            const auto started = Clock::now();
            const pid_t pid = start(programs[index]);
            const auto mapped = awaitMapped(display, pid);
            const ProcessMemory memory = readProcessMemory(std::to_string(pid));
            stop(pid);
            samples[index].ms.push_back(
                std::chrono::duration<double, std::milli>(mapped - started).count());
            samples[index].rssKiB.push_back(memory.rssKiB);
            samples[index].hwmKiB.push_back(memory.hwmKiB);
        }
    }
    const std::vector<double>& last = samples.back().ms;
    for (size_t index = 0; index < programs.size(); ++index) {
        const Samples& s = samples[index];
        std::vector<double> ratios;
        for (size_t run = 0; run < s.ms.size(); ++run) ratios.push_back(s.ms[run] / last[run]);
        std::printf("%s %.2f %.2f %.2f %ld %ld %.3f\n", programs[index].c_str(), median(s.ms),
                    *std::min_element(s.ms.begin(), s.ms.end()),
                    *std::max_element(s.ms.begin(), s.ms.end()), median(s.rssKiB), median(s.hwmKiB),
                    median(ratios));
    }
    return 0;
}
