// Shows a top-level widget and waits, within a bound, until the window
// system has exposed it and Qt has painted it.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

namespace quorvel::bench {

inline bool showAndAwaitExposed(QWidget& widget, int timeoutMs = 10000) {
    widget.show();
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (widget.windowHandle() != nullptr && widget.windowHandle()->isExposed()) {
            // The paint that follows the exposure.
            QCoreApplication::processEvents();
            return true;
        }
    }
    return false;
}

}  // namespace quorvel::bench
