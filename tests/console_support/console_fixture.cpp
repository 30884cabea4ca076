#include "tests/console_support/console_fixture.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QTimer>

namespace quorvel::test {

void RecordingDialogs::showError(int32_t number, const QString& source, const QString& description,
                                 const QString& members) {
    errors.push_back(
        {number, source.toStdString(), description.toStdString(), members.toStdString()});
}

void RecordingDialogs::showMessage(const QString& text) {
    messages.push_back(text.toStdString());
    const QCursor* cursor = QGuiApplication::overrideCursor();
    busyAtMessage.push_back(cursor != nullptr && cursor->shape() == Qt::WaitCursor);
}

QString accessibleText(QWidget* widget, QAccessible::Text what) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? accessible->text(what) : QStringLiteral("(no interface)");
}

void whileShown(const std::function<void()>& show, const std::function<void(QDialog&)>& inspect) {
    bool seen = false;
    QTimer poll;
    int ticks = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QDialog*>(widget);
            if (box != nullptr && box->isVisible()) {
                seen = true;
                inspect(*box);
                box->accept();
                return;
            }
        }
        if (++ticks > 500) poll.stop();  // 5 s: the box never came
    });
    poll.start(10);
    show();
    poll.stop();
    EXPECT_TRUE(seen) << "no box was shown";
}

ConsoleWindow::ConsoleWindow() : dialogs_(std::make_shared<RecordingDialogs>()) {
    if (!dir_.isValid()) {
        throw std::runtime_error("no scratch directory for the console");
    }
}

ConsoleWindow::~ConsoleWindow() = default;

std::string ConsoleWindow::settingsPath() const {
    return (dir_.path() + QStringLiteral("/Quorvel.ini")).toStdString();
}

void ConsoleWindow::writeSettings(const std::string& bytes) const {
    QFile file(QString::fromStdString(settingsPath()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
        throw std::runtime_error("cannot write " + settingsPath());
    }
}

std::string ConsoleWindow::readSettings() const {
    QFile file(QString::fromStdString(settingsPath()));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll().toStdString();
}

naming::console::frmQuorvel& ConsoleWindow::open() {
    window_.reset();
    window_ = std::make_unique<naming::console::frmQuorvel>(dir_.path(), dialogs_);
    return *window_;
}

void ConsoleWindow::close() {
    if (window_) {
        window_->close();
        window_.reset();
    }
}

QLineEdit* ConsoleWindow::field(const char* name) const {
    auto* widget = window_->findChild<QLineEdit*>(QString::fromUtf8(name));
    if (widget == nullptr) {
        throw std::runtime_error(std::string("no text field ") + name);
    }
    return widget;
}

bool ConsoleWindow::nameGroupEnabled() const {
    auto* group = window_->findChild<QGroupBox*>(QStringLiteral("frNameComponents"));
    if (group == nullptr) {
        throw std::runtime_error("no group frNameComponents");
    }
    return group->isEnabled();
}

QLabel* ConsoleWindow::label(const char* name) const {
    auto* widget = window_->findChild<QLabel*>(QString::fromUtf8(name));
    if (widget == nullptr) {
        throw std::runtime_error(std::string("no label ") + name);
    }
    return widget;
}

QPushButton* ConsoleWindow::button(const char* name) const {
    auto* widget = window_->findChild<QPushButton*>(QString::fromUtf8(name));
    if (widget == nullptr) {
        throw std::runtime_error(std::string("no button ") + name);
    }
    return widget;
}

std::string ConsoleWindow::text(const char* fieldName) const {
    return field(fieldName)->text().toStdString();
}

void ConsoleWindow::setText(const char* fieldName, const std::string& text) {
    field(fieldName)->setText(QString::fromStdString(text));
}

std::string ConsoleWindow::labelText(const char* name) const {
    return label(name)->text().toStdString();
}

// Through the button, as a user's click: a disabled button does nothing.
void ConsoleWindow::click(const char* buttonName) { button(buttonName)->click(); }

void ConsoleWindow::apply(const std::string& host, const std::string& port,
                          const std::string& version) {
    setText("txtNameServiceHost", host);
    setText("txtNameServicePort", port);
    setText("txtNameServiceVersion", version);
    click("cmdApply");
}

void ConsoleWindow::setName(const std::vector<std::pair<std::string, std::string>>& components) {
    static const char* const ids[] = {"txtNC1id", "txtNC2id", "txtNC3id"};
    static const char* const kinds[] = {"txtNC1kind", "txtNC2kind", "txtNC3kind"};
    for (size_t row = 0; row < 3; ++row) {
        setText(ids[row], row < components.size() ? components[row].first : "");
        setText(kinds[row], row < components.size() ? components[row].second : "");
    }
}

RecordedError ConsoleWindow::takeError() {
    std::vector<RecordedError> errors;
    errors.swap(dialogs_->errors);
    EXPECT_EQ(errors.size(), 1u) << "expected exactly one error report";
    if (errors.empty()) {
        return {};
    }
    return errors.front();
}

void ConsoleWindow::expectNoError() {
    for (const RecordedError& error : dialogs_->errors) {
        ADD_FAILURE() << "unexpected error " << error.number << " from " << error.source << ": "
                      << error.description;
    }
    dialogs_->errors.clear();
}

}  // namespace quorvel::test
