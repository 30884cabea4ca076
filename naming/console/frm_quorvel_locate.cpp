// Locating the name service: Apply, the cached root contexts with the
// fallback through the bootstrap object, and the test object.
#include "frm_quorvel.hpp"

#include "built_in_test_reference.hpp"
#include "busy_cursor.hpp"
#include "m_nm_context.hpp"
#include "m_nm_context_ext.hpp"
#include "m_sun_initial_references.hpp"
#include "name_server_addresses.hpp"
#include "nm_context.hpp"
#include "nm_context_ext.hpp"
#include "orb_core.hpp"
#include "orb_error.hpp"
#include "orb_globals.hpp"
#include "orb_interfaces.hpp"
#include "orb_object_ref.hpp"
#include "required_object.hpp"
#include "sun_initial_references.hpp"

#include <QGroupBox>
#include <QLabel>

#include <utility>

void frmQuorvel::cmdApply_Click() {
    try {
        const BusyCursor busy;
        const std::string address =
            nameServerAddress(text("txtNameServiceVersion"), text("txtNameServiceHost"),
                              text("txtNameServicePort"));
        nameServiceUrl_ = "corbaloc:" + address + "/NameService";
        lblNameServiceLoc_->setText(QString::fromStdString(nameServiceUrl_));
        initUrl_ = "corbaloc:" + address + "/INIT";
        nmRootContext_.reset();
        nmRootContextExt_.reset();

        const std::shared_ptr<cOrbObject> root = getNmRootContext();
        const std::shared_ptr<OrbObjectRef> ref = requiredObject(root).getObjRef();
        // Names the context actually found, also when the bootstrap object
        // gave it; the extended context is reached through it from now on.
        nameServiceUrl_ = "corbaloc:" + requiredObject(ref).corbalocAddress() + "/" +
                          ref->corbalocKey();
        lblNameServiceLoc_->setText(QString::fromStdString(nameServiceUrl_));
        frNameComponents_->setEnabled(true);
        setTestObj(orb_->stringToObject(builtInTestIor()));
    } catch (...) {
        OrbGlobals::instance().showError("Apply");
    }
}

void frmQuorvel::cmdStrToObj_Click() {
    try {
        const BusyCursor busy;
        lblObjType_->setText(QString());
        setTestObj(orb_->stringToObject(text("txtURL")));
    } catch (...) {
        OrbGlobals::instance().showError("cmdStrToObj");
    }
}

void frmQuorvel::setTestObj(std::shared_ptr<cOrbObject> TestObj) {
    testObj_ = std::move(TestObj);
    lblObjType_->setText(testObj_ ? QStringLiteral("Id= ") + QString::fromStdString(testObj_->getId())
                                  : QStringLiteral("Object is nothing"));
}

std::shared_ptr<c_NmContext> frmQuorvel::getTestContext() {
    try {
        if (!testObj_) {
            OrbGlobals::instance().raiseError(kMissingObjectError, "Missing an object", "");
        }
        return m_NmContext::narrow(testObj_);
    } catch (...) {
        OrbGlobals::instance().reraise("getTestContext", "");
    }
}

// The direct way is the corbaloc URL of the key "NameService". When its
// narrowing fails with the one error that a server without that key gives,
// the bootstrap object "INIT" is asked instead; whatever happens there, a
// failure reports the direct attempt's error.
std::shared_ptr<c_NmContext> frmQuorvel::getNmRootContext() {
    OrbGlobals& globals = OrbGlobals::instance();
    try {
        if (nmRootContext_) {
            return nmRootContext_;
        }
        // A URL that does not convert has no fallback: its error goes on.
        const std::shared_ptr<cOrbObject> object = orb_->stringToObject(nameServiceUrl_);
        try {
            nmRootContext_ = m_NmContext::narrow(object);
            return nmRootContext_;
        } catch (...) {
            globals.saveError();
            const bool systemError = globals.isSavedSystemError();
            const int32_t number = globals.pendingErrorNumber();
            const int32_t retryCode = globals.retryErrorCode();
            if (!systemError || number != (retryCode | OrbErrorNumber::kSystemExceptionBase)) {
                globals.restoreError();
            }
            try {
                nmRootContext_ = rootContextViaInit();
            } catch (...) {
                globals.restoreError();  // the fallback's error is dropped
            }
            globals.dropSavedError();
            return nmRootContext_;
        }
    } catch (...) {
        globals.reraise("getNmRootContext", "");
    }
}

std::shared_ptr<c_NmContext> frmQuorvel::rootContextViaInit() {
    const std::shared_ptr<cOrbObject> init = orb_->stringToObject(initUrl_);
    // Old Java servers' INIT objects speak GIOP 1.0 without service contexts.
    if (const std::shared_ptr<OrbObjectRef> ref = init ? init->getObjRef() : nullptr) {
        ref->setOption(OrbRefOption::kBootstrap);
    }
    const std::shared_ptr<c_SunInitialReferences> initialReferences =
        m_SunInitialReferences::uncheckedNarrow(init);
    return m_NmContext::narrow(requiredObject(initialReferences).getFunc("NameService"));
}

// No fallback here: the extended context is only reached through
// nameServiceUrl, which a successful Apply points at the context found.
std::shared_ptr<c_NmContextExt> frmQuorvel::getNmRootContextExt() {
    try {
        if (nmRootContextExt_) {
            return nmRootContextExt_;
        }
        nmRootContextExt_ = m_NmContextExt::narrow(orb_->stringToObject(nameServiceUrl_));
        return nmRootContextExt_;
    } catch (...) {
        OrbGlobals::instance().reraise("getNmRootContext", "");
    }
}
