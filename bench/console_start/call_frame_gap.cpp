// The console's frames while Apply waits on a name server that holds its
// answer (3 s unless told): the window is asked for a frame every 16 ms,
// as a window dragged across it would, and each paint it makes is timed.
// Prints "frames largest_gap_ms call_ms": the largest gap counts from the
// click to the first frame, between frames, and from the last frame to the
// call's end. The goal is no gap over 100 ms. Fails when Apply did not find
// the server.
//   call_frame_gap [HOLD_MS]
#include "bench/console_start/printed_dialogs.hpp"
#include "bench/console_start/shown_window.hpp"
#include "naming/console/console_application.hpp"
#include "naming/console/frm_quorvel.hpp"
#include "tests/support/scripted_giop_server.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace quorvel::naming::console;
using namespace quorvel::bench;
using namespace quorvel::test;

namespace {

constexpr qint64 kSameFrameMs = 4;

// The times of the frames of the window, in ms on clock: when the window
// or any widget in it paints (its own widget paints nothing where its
// widgets cover it).
class PaintTimes final : public QObject {
public:
    PaintTimes(const QWidget& window, const QElapsedTimer& clock) : window_(window), clock_(clock) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~PaintTimes() override { QCoreApplication::instance()->removeEventFilter(this); }
    PaintTimes(const PaintTimes&) = delete;
    PaintTimes& operator=(const PaintTimes&) = delete;
    std::vector<qint64> times;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        const auto* widget = qobject_cast<const QWidget*>(receiver);
        if (event->type() == QEvent::Paint && widget != nullptr && widget->window() == &window_) {
            // The widgets of one frame paint within a few milliseconds of
            // each other; a frame is asked for every 16 ms.
            const qint64 now = clock_.elapsed();
            if (times.empty() || now - times.back() >= kSameFrameMs) times.push_back(now);
        }
        return false;
    }

private:
    const QWidget& window_;
    const QElapsedTimer& clock_;
};

}  // namespace

int main(int argc, char* argv[]) {
    const long holdMs = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 3000;
    if (argc > 2 || holdMs <= 0) {
        std::fprintf(stderr, "usage: call_frame_gap [HOLD_MS]\n");
        return 2;
    }
    ScriptedGiopServer server;
    server.setHandler([holdMs](const RecordedRequest&) {
        return ScriptedReply::noException(
                   [](quorvel::orb::OrbStream& out) { out.writeBoolean(true); })
            .delayed(std::chrono::milliseconds(holdMs));
    });

    ConsoleApplication app(argc, argv);
    QTemporaryDir programDir;
    if (!programDir.isValid()) return 1;
    frmQuorvel window(programDir.path(), std::make_shared<PrintedDialogs>());
    const std::pair<const char*, std::string> fields[] = {{"txtNameServiceHost", server.host()},
                                                          {"txtNameServicePort",
                                                           std::to_string(server.port())},
                                                          {"txtNameServiceVersion", "1.2"}};
    for (const auto& [name, text] : fields) {
        window.findChild<QLineEdit*>(QString::fromUtf8(name))
            ->setText(QString::fromStdString(text));
    }
    if (!showAndAwaitExposed(window)) return 1;

    QElapsedTimer clock;
    clock.start();
    PaintTimes paints(window, clock);
    QTimer frames;
    // Each widget is asked to repaint: the window's own widget lies under a
    // scroll area, so its update alone reaches no widget that paints.
    QObject::connect(&frames, &QTimer::timeout, &window, [&window] {
        for (QWidget* widget : window.findChildren<QWidget*>()) widget->update();
    });
    frames.start(16);
    const qint64 clicked = clock.elapsed();
    window.findChild<QPushButton*>(QStringLiteral("cmdApply"))->click();
    const qint64 ended = clock.elapsed();
    frames.stop();
    if (!window.findChild<QGroupBox*>(QStringLiteral("frNameComponents"))->isEnabled()) {
        std::fprintf(stderr, "call_frame_gap: Apply did not find the server\n");
        return 1;
    }

    std::vector<qint64> marks = {clicked};
    for (const qint64 time : paints.times) {
        if (time <= ended) marks.push_back(time);
    }
    marks.push_back(ended);
    qint64 largest = 0;
    for (size_t i = 1; i < marks.size(); ++i) {
        largest = std::max(largest, marks[i] - marks[i - 1]);
    }
    std::printf("%zu %lld %lld\n", marks.size() - 2, static_cast<long long>(largest),
                static_cast<long long>(ended - clicked));
    return 0;
}
