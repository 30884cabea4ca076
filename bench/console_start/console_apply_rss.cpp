// The console's resident set once Apply has found a name service: the
// window built as the program builds it, in the program directory given
// (whose Quorvel.ini points at the server), shown and painted; then its
// Apply button is clicked. Prints "VmRSS VmHWM" in KiB; fails when Apply
// did not enable the name group.
//   console_apply_rss PROGRAM_DIR
#include "bench/console_start/printed_dialogs.hpp"
#include "bench/console_start/process_memory.hpp"
#include "bench/console_start/shown_window.hpp"
#include "naming/console/console_application.hpp"
#include "naming/console/frm_quorvel.hpp"

#include <QGroupBox>
#include <QPushButton>

#include <cstdio>
#include <memory>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::naming::console;
using namespace quorvel::bench;

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: console_apply_rss PROGRAM_DIR\n");
        return 2;
    }
    ConsoleApplication app(argc, argv);
    frmQuorvel window(QString::fromLocal8Bit(argv[1]), std::make_shared<PrintedDialogs>());
    if (!showAndAwaitExposed(window)) return 1;
    window.findChild<QPushButton*>(QStringLiteral("cmdApply"))->click();
    QCoreApplication::processEvents();
    if (!window.findChild<QGroupBox*>(QStringLiteral("frNameComponents"))->isEnabled()) {
        std::fprintf(stderr, "console_apply_rss: Apply did not find the name service\n");
        return 1;
    }
    const ProcessMemory memory = readProcessMemory();
    std::printf("%ld %ld\n", memory.rssKiB, memory.hwmKiB);
    return 0;
}
