// Locating the name service: Apply, the cached root contexts with the
// fallback through the bootstrap object, and the test object.
#include "naming/console/frm_quorvel.hpp"

#include "naming/console/built_in_test_reference.hpp"
#include "naming/console/busy_cursor.hpp"
#include "naming/console/off_window_thread.hpp"
#include "naming/locate/name_server_addresses.hpp"
#include "naming/locate/nm_service_locator.hpp"
#include "naming/locate/required_object.hpp"
#include "naming/proxies/m_nm_context.hpp"
#include "naming/proxies/nm_context.hpp"
#include "orb/api/orb_core.hpp"
#include "orb/base/orb_globals.hpp"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>

#include <utility>

namespace quorvel::naming::console {

void frmQuorvel::cmdApply_Click() {
    try {
        const BusyCursor busy;
        const std::string address =
            nameServerAddress(text("txtNameServiceVersion"), text("txtNameServiceHost"),
                              text("txtNameServicePort"), tlsBox_->isChecked());
        locator_.aim(nameServiceUrlAt(address), initUrlAt(address));
        lblNameServiceLoc_->setText(QString::fromStdString(locator_.nameServiceUrl()));

        const std::shared_ptr<orb::cOrbObject> root = getNmRootContext();
        // Names the context actually found, also when the bootstrap object
        // gave it; the extended context is reached through it from now on.
        locator_.nameFoundContext(root);
        lblNameServiceLoc_->setText(QString::fromStdString(locator_.nameServiceUrl()));
        frNameComponents_->setEnabled(true);
        setTestObj(orb_->stringToObject(builtInTestIor()));
    } catch (...) {
        orb::OrbGlobals::instance().showError("Apply");
    }
}

void frmQuorvel::cmdStrToObj_Click() {
    try {
        const BusyCursor busy;
        lblObjType_->setText(QString());
        // A corbaname URL resolves its name on the server.
        const std::string url = text("txtURL");
        setTestObj(runOffWindowThread(*this, [&] { return orb_->stringToObject(url); }));
    } catch (...) {
        orb::OrbGlobals::instance().showError("cmdStrToObj");
    }
}

void frmQuorvel::setTestObj(std::shared_ptr<orb::cOrbObject> TestObj) {
    testObj_ = std::move(TestObj);
    lblObjType_->setText(testObj_
                             ? QStringLiteral("Id= ") + QString::fromStdString(testObj_->getId())
                             : QStringLiteral("Object is nothing"));
}

std::shared_ptr<c_NmContext> frmQuorvel::getTestContext() {
    try {
        if (!testObj_) {
            orb::OrbGlobals::instance().raiseError(kMissingObjectError, "Missing an object", "");
        }
        // The narrowing may ask the object "_is_a".
        return runOffWindowThread(*this, [this] { return m_NmContext::narrow(testObj_); });
    } catch (...) {
        orb::OrbGlobals::instance().reraise("getTestContext", "");
    }
}

// The direct way first, then the bootstrap object "INIT" (see
// NmServiceLocator); the cache lasts until the next Apply. The locator's
// whole search runs on the one worker thread, whose error save it is.
std::shared_ptr<c_NmContext> frmQuorvel::getNmRootContext() {
    return runOffWindowThread(*this, [this] { return locator_.getNmRootContext(); });
}

std::shared_ptr<c_NmContextExt> frmQuorvel::getNmRootContextExt() {
    return runOffWindowThread(*this, [this] { return locator_.getNmRootContextExt(); });
}

}  // namespace quorvel::naming::console
