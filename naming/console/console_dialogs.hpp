// The message boxes of the console, behind one seam: the window shows
// errors and results only through it, so tests put a recorder in its place
// and never wait on a dialog.
#pragma once

#include "orb/base/orb_globals.hpp"

#include <QString>

#include <cstdint>
#include <memory>

class QMessageBox;
class QWidget;

namespace quorvel::naming::console {

class ConsoleDialogs {
public:
    virtual ~ConsoleDialogs() = default;
    // An error reported by a button: its number, source and description,
    // and what a naming user exception carries besides its name (see
    // exceptionMembersText), "" for other errors.
    virtual void showError(int32_t number, const QString& source, const QString& description,
                           const QString& members) = 0;
    // A result: text only, one OK button, no icon.
    virtual void showMessage(const QString& text) = 0;
};

// The window's error presenter: the error that OrbGlobals::showError
// reports goes to dialogs with the members of the error being handled.
// showError runs in a button's trap, so that error is the pending one.
orb::OrbErrorPresenter consoleErrorPresenter(std::shared_ptr<ConsoleDialogs> dialogs);

// Modal boxes with the caption "Quorvel", over parent: an ErrorBox for an
// error, a plain-text QMessageBox for a result.
class QtConsoleDialogs final : public ConsoleDialogs {
public:
    explicit QtConsoleDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    void showError(int32_t number, const QString& source, const QString& description,
                   const QString& members) override;
    void showMessage(const QString& text) override;

private:
    QWidget* parent_;
};

// The text of an error box: the number in decimal and hex, the source and
// the description, one to a line, and the members on a line of their own
// when there are any.
QString errorBoxText(int32_t number, const QString& source, const QString& description,
                     const QString& members = {});

// The box of a result, not yet shown; its text is read out and copied as
// the error box's (box_text.hpp).
std::unique_ptr<QMessageBox> resultBox(const QString& text, QWidget* parent = nullptr);

}  // namespace quorvel::naming::console
