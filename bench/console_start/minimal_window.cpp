// The yardstick of the console's start: a bare Qt Widgets window.
//   minimal_window          shows the window and runs until ended
//   minimal_window --rss    shows it, waits until it is painted, prints
//                           "VmRSS VmHWM" in KiB and ends
#include "bench/console_start/process_memory.hpp"
#include "bench/console_start/shown_window.hpp"

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <cstring>

using namespace quorvel::bench;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(540, 615);
    if (argc > 1 && std::strcmp(argv[1], "--rss") == 0) {
        if (!showAndAwaitExposed(window)) return 1;
        const ProcessMemory memory = readProcessMemory();
        std::printf("%ld %ld\n", memory.rssKiB, memory.hwmKiB);
        return 0;
    }
    window.show();
    return app.exec();
}
