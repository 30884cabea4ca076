// The window itself: its controls, start-up and closing with the settings
// file, and the wiring of the buttons.
#include "naming/console/frm_quorvel.hpp"

#include "naming/console/console_dialogs.hpp"
#include "naming/console/frm_quorvel_controls.hpp"
#include "naming/console/settings_records.hpp"
#include "orb/api/orb_core.hpp"
#include "orb/base/orb_globals.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/transport/tls_settings.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::naming::console {

namespace {

// The three connection fields, in the order of the settings file; the
// TLS box's state follows them as a fourth value, "TLS" or empty, so that a
// file of three values reads as before, with TLS off.
constexpr const char* kSettingsFields[] = {"txtNameServiceHost", "txtNameServicePort",
                                           "txtNameServiceVersion"};
constexpr int kSettingsValues = int(std::size(kSettingsFields)) + 1;
constexpr const char* kTlsOn = "TLS";

// Liberation Sans Narrow (Debian's fonts-liberation) at 11 px, the font
// the window was drawn in; its layouts make room for any other face.
QFont consoleFont() {
    QFont font(QStringLiteral("Liberation Sans Narrow"));
    font.setPixelSize(11);
    return font;
}

}  // namespace

frmQuorvel::frmQuorvel(const QString& programDir, std::shared_ptr<ConsoleDialogs> dialogs,
                       QWidget* parent)
    : frmQuorvel(besideProgram(QFile::encodeName(programDir).toStdString()), std::move(dialogs),
                 parent) {}

frmQuorvel::frmQuorvel(const ConsoleFileLocations& files, std::shared_ptr<ConsoleDialogs> dialogs,
                       QWidget* parent)
    : QWidget(parent),
      settingsPath_(QFile::decodeName(files.settings.c_str())),
      logPath_(files.log.string()),
      dialogs_(std::move(dialogs)) {
    setObjectName(QStringLiteral("frmQuorvel"));
    setWindowTitle(QStringLiteral("NameService Test"));
    setFont(consoleFont());
    {
        // A line edit lays out its text in the application's font before
        // it takes its parent's: while the controls are built that is the
        // window's, so the default font's face is not loaded for nothing.
        // The message boxes keep the application's font, also when
        // building fails.
        struct LentApplicationFont {
            const QFont kept = QApplication::font();
            explicit LentApplicationFont(const QFont& lent) { QApplication::setFont(lent); }
            ~LentApplicationFont() { QApplication::setFont(kept); }
        } lent(font());
        buildQuorvelControls(this);
    }
    frNameComponents_ = findChild<QGroupBox*>(QStringLiteral("frNameComponents"));
    lblNameServiceLoc_ = findChild<QLabel*>(QStringLiteral("lblNameServiceLoc"));
    lblObjType_ = findChild<QLabel*>(QStringLiteral("lblObjType"));
    tlsBox_ = findChild<QCheckBox*>(QStringLiteral("chkTLS"));
    connectButtons();

    orb::OrbGlobals::instance().setErrorPresenter(consoleErrorPresenter(dialogs_));
    Form_Load();
}

frmQuorvel::~frmQuorvel() { orb::OrbGlobals::instance().setErrorPresenter(nullptr); }

QString frmQuorvel::getSettingsPath() const { return settingsPath_; }

void frmQuorvel::Form_Load() {
    readSettings();
    // Failures from here on are not the window's to handle.
    orb::OrbGlobals& globals = orb::OrbGlobals::instance();
    globals.startLog(logPath_, "Starting Quorvel");
    orb_ = globals.initOrb("", "", "0", 258, "", "", logPath_, 0);
    orb_->setOption(kNameServiceDeadlineMs);
    if (orb_->settings().tls.insecure) {
        std::cerr << "Quorvel: warning: TLS verification is off (" << orb::kTlsInsecureVariable
                  << "=1): " << orb::kTlsInsecureConsequence << std::endl;
    }
    frNameComponents_->setEnabled(false);
}

void frmQuorvel::Form_Unload(bool& Cancel) {
    writeSettings();
    Cancel = false;  // closing is never refused
}

void frmQuorvel::closeEvent(QCloseEvent* event) {
    if (handlerRunning_) {
        // Asked for while a handler's call runs: runHandler closes once
        // the handler, and any box it shows, has ended.
        closeAsked_ = true;
        event->ignore();
        return;
    }
    bool cancel = false;
    Form_Unload(cancel);
    event->setAccepted(!cancel);
}

// The first value that is missing or cut by a read error, and every one
// after it, keeps the field's text; no message in any case.
void frmQuorvel::readSettings() {
    QFile file(getSettingsPath());
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QStringList values = readSettingsValues(file, kSettingsValues);
    for (qsizetype i = 0; i < values.size() && i < qsizetype(std::size(kSettingsFields)); ++i) {
        field(kSettingsFields[i])->setText(values[i]);
    }
    tlsBox_->setChecked(values.size() == kSettingsValues && values.back() == QLatin1String(kTlsOn));
}

// Opening empties the file, so a failure part-way leaves fewer records,
// which the next start reads as far as they go.
void frmQuorvel::writeSettings() const {
    QFile file(getSettingsPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return;
    }
    std::vector<std::string> values;
    for (const char* name : kSettingsFields) {
        values.push_back(field(name)->text().toUtf8().toStdString());
    }
    values.push_back(tlsBox_->isChecked() ? kTlsOn : "");
    for (const std::string& value : values) {
        const std::string record = settingsRecord(value);
        if (file.write(record.data(), qint64(record.size())) != qint64(record.size())) {
            return;
        }
    }
}

void frmQuorvel::connectButtons() {
    const std::pair<const char*, void (frmQuorvel::*)()> handlers[] = {
        {"cmdApply", &frmQuorvel::cmdApply_Click},
        {"cmdStrToObj", &frmQuorvel::cmdStrToObj_Click},
        {"cmdResolve", &frmQuorvel::cmdResolve_Click},
        {"cmdDestroy", &frmQuorvel::cmdDestroy_Click},
        {"cmdBind", &frmQuorvel::cmdBind_Click},
        {"cmdRebind", &frmQuorvel::cmdRebind_Click},
        {"cmdUnbind", &frmQuorvel::cmdUnbind_Click},
        {"cmdToString", &frmQuorvel::cmdToString_Click},
        {"cmdResolveStr", &frmQuorvel::cmdResolveStr_Click},
        {"cmdToUrl", &frmQuorvel::cmdToUrl_Click},
        {"cmdToName", &frmQuorvel::cmdToName_Click},
    };
    for (const auto& [name, handler] : handlers) {
        auto* button = findChild<QPushButton*>(QString::fromUtf8(name));
        connect(button, &QPushButton::clicked, this,
                [this, handler = handler] { runHandler(handler); });
    }
}

// Input is dropped while a call runs, so only a press that is not input
// (an accessibility action) can come in meanwhile: it is dropped too.
void frmQuorvel::runHandler(void (frmQuorvel::*handler)()) {
    if (handlerRunning_) {
        return;
    }
    handlerRunning_ = true;
    (this->*handler)();  // never throws: each handler ends its errors in showError
    handlerRunning_ = false;
    if (std::exchange(closeAsked_, false)) {
        close();
    }
}

QLineEdit* frmQuorvel::field(const char* name) const {
    return findChild<QLineEdit*>(QString::fromUtf8(name));
}

std::string frmQuorvel::text(const char* fieldName) const {
    return field(fieldName)->text().toStdString();
}

void frmQuorvel::setText(const char* fieldName, const std::string& text) {
    field(fieldName)->setText(QString::fromStdString(text));
}

void frmQuorvel::showObjectId(const std::shared_ptr<orb::cOrbObject>& object) {
    dialogs_->showMessage(object ? QStringLiteral("Id= ") + QString::fromStdString(object->getId())
                                 : QStringLiteral("Object is nothing"));
}

}  // namespace quorvel::naming::console
