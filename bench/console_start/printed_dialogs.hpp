// Dialogs that print what a message box would have shown, on standard
// error, so that nothing waits on a box.
#pragma once

#include "naming/console/console_dialogs.hpp"

#include <QString>

#include <cstdint>
#include <cstdio>

namespace quorvel::bench {

class PrintedDialogs final : public naming::console::ConsoleDialogs {
public:
    void showError(int32_t number, const QString& source, const QString& description,
                   const QString& members) override {
        std::fprintf(stderr, "error %d %s: %s %s\n", number, qPrintable(source),
                     qPrintable(description), qPrintable(members));
    }
    void showMessage(const QString& text) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
};

}  // namespace quorvel::bench
