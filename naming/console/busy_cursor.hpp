// Shows the busy cursor over the application for as long as it lives: the
// console's calls are synchronous, so the window does not respond until
// they end.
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
