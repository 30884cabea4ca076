#include "naming/console/off_window_thread.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QWidget>
#include <QWindow>

#include <exception>
#include <thread>

namespace quorvel::naming::console {

namespace {

// What the user does with the mouse, the keyboard, a wheel, a touch screen
// or a pen, and what Qt makes of it: shortcuts, context menus and drops.
// Painting, timers, exposure, focus and close requests are not among them.
bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: return true;
    default: return false;
    }
}

// While it lives, the user's input to window (its widgets and its window
// system window) is dropped, not kept for later.
class InputDrop final : public QObject {
public:
    explicit InputDrop(QWidget& window) : window_(window) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~InputDrop() override { QCoreApplication::instance()->removeEventFilter(this); }
    InputDrop(const InputDrop&) = delete;
    InputDrop& operator=(const InputDrop&) = delete;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        return isUserInput(event->type()) && inWindow(receiver);
    }

private:
    bool inWindow(const QObject* receiver) const {
        const QWindow* handle = window_.windowHandle();
        for (const QObject* object = receiver; object != nullptr; object = object->parent()) {
            if (object == &window_ || (handle != nullptr && object == handle)) return true;
        }
        return false;
    }

    QWidget& window_;
};

}  // namespace

void runStepOffWindowThread(QWidget& window, const std::function<void()>& step) {
    std::exception_ptr failure;
    QEventLoop waiting;
    const InputDrop drop(window);
    std::thread worker([&] {
        // Not a trap: the error is carried to the window's thread, which
        // rethrows it.
        try {
            step();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued, so that it also ends a loop that has not started yet.
        QMetaObject::invokeMethod(&waiting, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Returns early only when the application quits; the join then waits
    // for the step without painting.
    waiting.exec();
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace quorvel::naming::console
