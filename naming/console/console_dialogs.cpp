#include "naming/console/console_dialogs.hpp"

#include "naming/console/box_text.hpp"
#include "naming/console/error_box.hpp"
#include "naming/proxies/nm_exception_members.hpp"
#include "orb/base/orb_error.hpp"

#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>

#include <exception>
#include <utility>

namespace quorvel::naming::console {

namespace {

const QString kCaption = QStringLiteral("Quorvel");

// A box opened while a call shows the busy cursor gets the normal one.
void runModal(QDialog& box) {
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    QGuiApplication::restoreOverrideCursor();
}

// The members of the error being handled, "" when it is no naming user
// exception with members.
QString pendingErrorMembers() {
    const std::exception_ptr pending = std::current_exception();
    if (!pending) return {};
    try {
        std::rethrow_exception(pending);
    } catch (const orb::OrbUserException& error) {
        return error.exception() ? QString::fromStdString(exceptionMembersText(*error.exception()))
                                 : QString();
    } catch (...) {
        // Only the error's type is asked here; showError reports it.
        return {};
    }
}

}  // namespace

orb::OrbErrorPresenter consoleErrorPresenter(std::shared_ptr<ConsoleDialogs> dialogs) {
    return [dialogs = std::move(dialogs)](int32_t number, const std::string& source,
                                          const std::string& description) {
        dialogs->showError(number, QString::fromStdString(source),
                           QString::fromStdString(description), pendingErrorMembers());
    };
}

QString errorBoxText(int32_t number, const QString& source, const QString& description,
                     const QString& members) {
    const QString hex =
        QStringLiteral("%1").arg(static_cast<uint32_t>(number), 8, 16, QLatin1Char('0')).toUpper();
    QString text = QStringLiteral("Error %1 (0x%2)\nSource: %3\nDescription: %4")
                       .arg(QString::number(number), hex, source, description);
    if (!members.isEmpty()) {
        text += QStringLiteral("\nMembers: ") + members;
    }
    return text;
}

std::unique_ptr<QMessageBox> resultBox(const QString& text, QWidget* parent) {
    auto box =
        std::make_unique<QMessageBox>(QMessageBox::NoIcon, kCaption, text, QMessageBox::Ok, parent);
    // A type id comes from the server: shown as it stands, never as markup.
    box->setTextFormat(Qt::PlainText);
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        makeBoxTextReadable(*box, *label, QStringLiteral("Result"), text);
    } else {
        box->setTextInteractionFlags(kBoxTextInteraction);
    }
    return box;
}

void QtConsoleDialogs::showError(int32_t number, const QString& source, const QString& description,
                                 const QString& members) {
    ErrorBox box(kCaption, errorBoxText(number, source, description, members), parent_);
    runModal(box);
}

void QtConsoleDialogs::showMessage(const QString& text) {
    const std::unique_ptr<QMessageBox> box = resultBox(text, parent_);
    runModal(*box);
}

}  // namespace quorvel::naming::console
