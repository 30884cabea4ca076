// The window while a remote call runs, its reply held by the scripted
// server until the test lets it go: the window goes on painting and running
// its timers under the busy cursor, the user's input meanwhile is dropped
// (it runs neither during the call nor after it), and a close asked for
// meanwhile closes the window once the call and its box have ended, with
// the settings saved.
#include "tests/naming_console/console_wire_fixture.hpp"

#include "orb/base/orb_system_exception.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

using namespace quorvel::orb;
using namespace quorvel::test;

namespace {

const char* const kThingId = "IDL:Some/Thing:1.0";

// Holds answers on the server's thread until the test opens it; 5 s at
// most, so that a window that never lets the test open it still ends.
class ReplyGate {
public:
    Answer holding(Answer answer) {
        return [this, answer](const RecordedRequest& request) {
            std::unique_lock lock(mutex_);
            opened_.wait_for(lock, std::chrono::seconds(5), [this] { return open_; });
            lock.unlock();
            return answer(request);
        };
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    void shut() {
        std::lock_guard lock(mutex_);
        open_ = false;
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

// Counts one kind of event that reaches a widget, and runs onEvent at each.
class EventWatch final : public QObject {
public:
    EventWatch(QObject& watched, QEvent::Type type) : type_(type) {
        watched.installEventFilter(this);
    }
    int count = 0;
    std::function<void()> onEvent;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_) {
            ++count;
            if (onEvent) onEvent();
        }
        return false;
    }

private:
    QEvent::Type type_;
};

// Counts the paints of a window and of every widget in it: the window's own
// widget paints nothing where the widgets on it cover it.
class PaintsInWindow final : public QObject {
public:
    explicit PaintsInWindow(const QWidget& window) : window_(window) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~PaintsInWindow() override { QCoreApplication::instance()->removeEventFilter(this); }
    PaintsInWindow(const PaintsInWindow&) = delete;
    PaintsInWindow& operator=(const PaintsInWindow&) = delete;
    int count = 0;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        const auto* widget = qobject_cast<const QWidget*>(receiver);
        if (event->type() == QEvent::Paint && widget != nullptr && widget->window() == &window_) {
            ++count;
        }
        return false;
    }

private:
    const QWidget& window_;
};

// A left click on a button as the window system hands it to the window:
// posted to the window's window, which passes it to the button under it.
void postClick(ConsoleWindow& console, const char* buttonName) {
    QWidget& window = console.window();
    const QPushButton* button = console.button(buttonName);
    const QPointF at = button->mapTo(&window, button->rect().center());
    const QPointF global = window.mapToGlobal(at);
    QCoreApplication::postEvent(window.windowHandle(),
                                new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(window.windowHandle(),
                                new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

// The letter x typed into the window, whose focus is on the field string:.
void postKey(ConsoleWindow& console) {
    QWindow* window = console.window().windowHandle();
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier,
                                                      QStringLiteral("x")));
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier,
                                                      QStringLiteral("x")));
}

// What the window has taken of the user's input so far.
struct InputCounts {
    size_t pressed = 0;  // presses of to_string(name)
    size_t typed = 0;    // edits of string:
    size_t sent = 0;     // to_string requests
};

class WindowDuringCall : public AppliedConsoleWireTest {
protected:
    void SetUp() override {
        AppliedConsoleWireTest::SetUp();
        if (HasFatalFailure()) return;
        script("NameService", "to_string",
               bodyAnswer([](OrbStream& out) { out.writeString("Hello"); }));
        QWidget& window = console.window();
        window.show();
        for (int turn = 0; turn < 500 && !window.windowHandle()->isExposed(); ++turn) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        ASSERT_TRUE(window.windowHandle()->isExposed());
        QCoreApplication::processEvents();
    }

    // Clicks button, whose call the gate holds. Every 5 ms meanwhile the
    // window is asked to repaint; once the held request has reached the
    // server and the window has painted three times since the click,
    // whileHeld runs once, and then the gate opens. True when whileHeld ran
    // during the call.
    bool clickWhileHeld(const char* button, const char* operation,
                        const std::function<void()>& whileHeld) {
        QWidget& window = console.window();
        PaintsInWindow paints(window);
        const size_t requestsBefore = requestsTo("NameService", operation).size();
        bool ran = false;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            window.update();
            if (ran || paints.count < 3 ||
                requestsTo("NameService", operation).size() == requestsBefore) {
                return;
            }
            const QCursor* cursor = QGuiApplication::overrideCursor();
            busyWhileHeld = cursor != nullptr && cursor->shape() == Qt::WaitCursor;
            whileHeld();
            ran = true;
            // Queued behind whatever whileHeld posted.
            QMetaObject::invokeMethod(
                &tick, [this] { gate.open(); }, Qt::QueuedConnection);
        });
        tick.start(5);
        console.click(button);
        tick.stop();
        return ran;
    }

    void holdResolve(Answer answer) { script("NameService", "resolve", gate.holding(answer)); }

    ReplyGate gate;
    bool busyWhileHeld = false;
    InputCounts counts;
};

struct InputDuringCall {
    const char* what;
    // Hands the input to the window.
    std::function<void(ConsoleWindow&)> deliver;
    // A count that the input raises once the window takes it.
    size_t InputCounts::*taken;
};

TEST_F(WindowDuringCall, PaintsAndDropsTheUsersInputUntilTheCallEnds) {
    QObject::connect(console.button("cmdToString"), &QPushButton::pressed,
                     [this] { ++counts.pressed; });
    QObject::connect(console.field("txtString"), &QLineEdit::textEdited,
                     [this] { ++counts.typed; });
    const InputDuringCall inputs[] = {
        {"a mouse click on to_string(name)", [](ConsoleWindow& c) { postClick(c, "cmdToString"); },
         &InputCounts::pressed},
        {"a key typed into string:", postKey, &InputCounts::typed},
        // An assistive tool's press is no input event: the window drops it
        // itself.
        {"a press of to_string(name) by an assistive tool",
         [](ConsoleWindow& c) { c.button("cmdToString")->click(); }, &InputCounts::sent},
    };
    holdResolve(objectAnswer(iorAt("thing", kThingId)));
    for (const InputDuringCall& input : inputs) {
        SCOPED_TRACE(input.what);
        gate.shut();
        console.setText("txtString", "string");
        console.field("txtString")->setFocus();
        counts.sent = requestsTo("NameService", "to_string").size();
        const size_t takenBefore = counts.*input.taken;
        const size_t messagesBefore = console.dialogs().messages.size();

        EXPECT_TRUE(clickWhileHeld("cmdResolve", "resolve", [&] { input.deliver(console); }))
            << "the window did not paint or run its timer during the call";
        EXPECT_TRUE(busyWhileHeld);
        // Whatever was kept for later would run now.
        QCoreApplication::processEvents();
        console.expectNoError();
        ASSERT_EQ(console.dialogs().messages.size(), messagesBefore + 1);
        EXPECT_EQ(console.dialogs().messages.back(), std::string("Id= ") + kThingId);
        counts.sent = requestsTo("NameService", "to_string").size();
        EXPECT_EQ(counts.*input.taken, takenBefore);
        EXPECT_EQ(console.text("txtString"), "string");

        // The same input once the call has ended is taken.
        input.deliver(console);
        QCoreApplication::processEvents();
        console.expectNoError();
        counts.sent = requestsTo("NameService", "to_string").size();
        EXPECT_GT(counts.*input.taken, takenBefore);
    }
}

TEST_F(WindowDuringCall, CloseAskedForDuringTheCallClosesAfterItsBox) {
    holdResolve(systemAnswer(SystemExceptionKind::TRANSACTION_UNAVAILABLE));
    QWidget& window = console.window();
    size_t boxesAtHide = 0;
    EventWatch hides(window, QEvent::Hide);
    hides.onEvent = [&] { boxesAtHide = console.dialogs().errors.size(); };

    bool openDuringCall = false;
    std::string settingsDuringCall = "not read";
    EXPECT_TRUE(clickWhileHeld("cmdResolve", "resolve", [&] {
        // As the window manager asks.
        window.windowHandle()->close();
        openDuringCall = window.isVisible();
        settingsDuringCall = console.readSettings();
    }));
    EXPECT_TRUE(openDuringCall);
    EXPECT_EQ(settingsDuringCall, "");
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(hides.count, 1);
    EXPECT_EQ(boxesAtHide, 1u);
    EXPECT_TRUE(startsWith(console.takeError().source, "cmdResolve"));
    EXPECT_EQ(console.readSettings(), "\"127.0.0.1\"\r\n\"" + port() + "\"\r\n\"1.2\"\r\n\"\"\r\n");
}

}  // namespace
