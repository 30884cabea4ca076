#include "naming/console/console_dialogs.hpp"

#include "naming/console/error_box.hpp"

#include <QGuiApplication>
#include <QMessageBox>

namespace quorvel::naming::console {

namespace {

const QString kCaption = QStringLiteral("Quorvel");

// A box opened while a call shows the busy cursor gets the normal one.
void runModal(QDialog& box) {
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    QGuiApplication::restoreOverrideCursor();
}

}  // namespace

QString errorBoxText(int32_t number, const QString& source, const QString& description) {
    const QString hex =
        QStringLiteral("%1").arg(static_cast<uint32_t>(number), 8, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("Error %1 (0x%2)\nSource: %3\nDescription: %4")
        .arg(QString::number(number), hex, source, description);
}

void QtConsoleDialogs::showError(int32_t number, const QString& source,
                                 const QString& description) {
    ErrorBox box(kCaption, errorBoxText(number, source, description), parent_);
    runModal(box);
}

void QtConsoleDialogs::showMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, kCaption, text, QMessageBox::Ok, parent_);
    // A type id comes from the server: shown as it stands, never as markup.
    box.setTextFormat(Qt::PlainText);
    runModal(box);
}

}  // namespace quorvel::naming::console
