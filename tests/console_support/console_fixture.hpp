// The console window under test: opened on Qt's offscreen platform in a
// scratch program directory of its own, with a recorder in place of the
// message boxes so that no test waits on a dialog.
#pragma once

#include "naming/console/console_dialogs.hpp"
#include "naming/console/frm_quorvel.hpp"

#include <QAccessible>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::test {

struct RecordedError {
    int32_t number = 0;
    std::string source;
    std::string description;
    std::string members;  // of a naming user exception, else empty
};

// Keeps what the window would have shown, and the override cursor that
// was active when it was shown.
class RecordingDialogs final : public naming::console::ConsoleDialogs {
public:
    void showError(int32_t number, const QString& source, const QString& description,
                   const QString& members) override;
    void showMessage(const QString& text) override;

    std::vector<RecordedError> errors;
    std::vector<std::string> messages;
    std::vector<bool> busyAtMessage;  // one per message
};

// What a screen reader reads of widget: its name, its description.
QString accessibleText(QWidget* widget, QAccessible::Text what);

// Runs show, which opens a modal box; hands the box to inspect while it
// is up, then presses its default way out. A box that never opens fails.
void whileShown(const std::function<void()>& show, const std::function<void(QDialog&)>& inspect);

class ConsoleWindow {
public:
    // A fresh scratch directory; nothing is opened yet.
    ConsoleWindow();
    ~ConsoleWindow();

    // The program directory, where Quorvel.ini and Quorvel.log live.
    QString dir() const { return dir_.path(); }
    std::string settingsPath() const;
    void writeSettings(const std::string& bytes) const;
    std::string readSettings() const;  // empty when there is no file

    // Opens the window (running its start-up); opening again after close()
    // starts a new window on the same directory.
    naming::console::frmQuorvel& open();
    // Closes the window as the user would, running its closing.
    void close();
    naming::console::frmQuorvel& window() { return *window_; }

    QLineEdit* field(const char* name) const;
    QLabel* label(const char* name) const;
    QPushButton* button(const char* name) const;
    std::string text(const char* fieldName) const;
    void setText(const char* fieldName, const std::string& text);
    std::string labelText(const char* name) const;
    void click(const char* buttonName);
    // Whether the name group is enabled: Apply found a root.
    bool nameGroupEnabled() const;

    // Sets host, port and version and presses Apply.
    void apply(const std::string& host, const std::string& port, const std::string& version);
    // Sets the six name fields, column 1 first.
    void setName(const std::vector<std::pair<std::string, std::string>>& components);

    RecordingDialogs& dialogs() { return *dialogs_; }
    // The one error recorded since the last call, failing the test when
    // there is none or more than one; the record is cleared.
    RecordedError takeError();
    // Fails the test when an error was recorded since the last take.
    void expectNoError();

private:
    QTemporaryDir dir_;
    std::shared_ptr<RecordingDialogs> dialogs_;
    std::unique_ptr<naming::console::frmQuorvel> window_;
};

}  // namespace quorvel::test
