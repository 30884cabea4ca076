// Shows the busy cursor over the application for as long as it lives: a
// handler holds it while it runs, its remote calls included, during which
// the window paints but takes no input (off_window_thread.hpp).
#pragma once

#include <QGuiApplication>

namespace quorvel::naming::console {

class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace quorvel::naming::console
