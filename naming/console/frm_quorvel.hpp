// The console window "NameService Test": it owns the ORB, keeps the three
// connection settings in Quorvel.ini, finds the name
// service, and runs one naming operation per button. The handlers run one
// at a time on the window's thread; the ORB work of each remote step runs
// off it (off_window_thread.hpp), bounded by the ORB's deadline, while the
// window paints and drops the user's input.
#pragma once

#include "naming/console/console_file_locations.hpp"
#include "naming/locate/nm_service_locator.hpp"
#include "orb/api/orb_core.hpp"

#include <QString>
#include <QWidget>

#include <memory>
#include <string>

class QCheckBox;
class QCloseEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
namespace quorvel::naming {
class c_NmContext;
class c_NmContextExt;
class c_NmNameComponentSeq;
}  // namespace quorvel::naming
namespace quorvel::orb {
class cOrbObject;
}  // namespace quorvel::orb

namespace quorvel::naming::console {

class ConsoleDialogs;

class frmQuorvel final : public QWidget {
public:
    // files are the settings file and the log (see console_file_locations.hpp
    // for where the program keeps them). Errors and results are shown
    // through dialogs. Runs Form_Load; its failures (the log, the ORB) come
    // out of the constructor.
    frmQuorvel(const ConsoleFileLocations& files, std::shared_ptr<ConsoleDialogs> dialogs,
               QWidget* parent = nullptr);
    // Both files in programDir (a scratch directory in tests).
    frmQuorvel(const QString& programDir, std::shared_ptr<ConsoleDialogs> dialogs,
               QWidget* parent = nullptr);
    ~frmQuorvel() override;

    QString getSettingsPath() const;

    // Click handlers. Each runs its body under one trap that reports a
    // failure under its label; the five buttons without an action have none.
    // A click runs one through runHandler.
    void cmdApply_Click();
    void cmdStrToObj_Click();
    void cmdResolve_Click();
    void cmdDestroy_Click();
    void cmdBind_Click();
    void cmdRebind_Click();
    void cmdUnbind_Click();
    void cmdToString_Click();
    void cmdResolveStr_Click();
    void cmdToUrl_Click();
    void cmdToName_Click();

    // Operations shared by the handlers. They show nothing: failures go on
    // to the caller with their own label.
    std::shared_ptr<c_NmContext> getNmRootContext();
    std::shared_ptr<c_NmContextExt> getNmRootContextExt();
    void setTestObj(std::shared_ptr<orb::cOrbObject> TestObj);
    std::shared_ptr<c_NmContext> getTestContext();
    std::shared_ptr<c_NmNameComponentSeq> getNCs();
    void setNCs(const std::shared_ptr<c_NmNameComponentSeq>& NCs);

    // The window's state, for inspection.
    const std::shared_ptr<orb::OrbCore>& orb() const { return orb_; }
    const std::string& nameServiceUrl() const { return locator_.nameServiceUrl(); }
    const std::string& initUrl() const { return locator_.initUrl(); }
    const std::shared_ptr<orb::cOrbObject>& testObj() const { return testObj_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void Form_Unload(bool& Cancel);
    void readSettings();
    void writeSettings() const;
    void connectButtons();
    // Runs a click's handler unless one runs already; a close asked for
    // meanwhile closes the window once it has ended.
    void runHandler(void (frmQuorvel::*handler)());

    QLineEdit* field(const char* name) const;
    std::string text(const char* fieldName) const;
    void setText(const char* fieldName, const std::string& text);
    void showObjectId(const std::shared_ptr<orb::cOrbObject>& object);

    QString settingsPath_;
    std::string logPath_;
    std::shared_ptr<ConsoleDialogs> dialogs_;

    std::shared_ptr<orb::OrbCore> orb_;
    // The two URLs and the cached root contexts; converts through orb_.
    NmServiceLocator locator_{
        [this](const std::string& text) { return orb_->stringToObject(text); }};
    std::shared_ptr<orb::cOrbObject> testObj_;
    bool handlerRunning_ = false;
    bool closeAsked_ = false;

    QGroupBox* frNameComponents_ = nullptr;
    QLabel* lblNameServiceLoc_ = nullptr;
    QCheckBox* tlsBox_ = nullptr;  // Apply over TLS (corbaloc:ssliop)
    QLabel* lblObjType_ = nullptr;
};

}  // namespace quorvel::naming::console
