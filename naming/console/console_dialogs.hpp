// The message boxes of the console, behind one seam: the window shows
// errors and results only through it, so tests put a recorder in its place
// and never wait on a dialog.
#pragma once

#include <QString>

#include <cstdint>

class QWidget;

namespace quorvel::naming::console {

class ConsoleDialogs {
public:
    virtual ~ConsoleDialogs() = default;
    // An error reported by a button: its number, source and description.
    virtual void showError(int32_t number, const QString& source, const QString& description) = 0;
    // A result: text only, one OK button, no icon.
    virtual void showMessage(const QString& text) = 0;
};

// Modal boxes with the caption "Quorvel", over parent: an ErrorBox for an
// error, a plain-text QMessageBox for a result.
class QtConsoleDialogs final : public ConsoleDialogs {
public:
    explicit QtConsoleDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    void showError(int32_t number, const QString& source, const QString& description) override;
    void showMessage(const QString& text) override;

private:
    QWidget* parent_;
};

// The text of an error box: the number in decimal and hex, the source and
// the description, one to a line.
QString errorBoxText(int32_t number, const QString& source, const QString& description);

}  // namespace quorvel::naming::console
