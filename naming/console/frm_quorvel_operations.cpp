// The test operations: the context operations on the root context (and
// destroy on the test object), and the string-name operations on the root
// context as extended context. The context is obtained before the name is
// read, so an unreachable server is reported without looking at the name.
// Each remote call runs off the window's thread; the fields are read and
// written on it, before and after.
#include "naming/console/frm_quorvel.hpp"

#include "naming/console/busy_cursor.hpp"
#include "naming/console/off_window_thread.hpp"
#include "naming/locate/name_server_addresses.hpp"
#include "naming/locate/required_object.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/proxies/nm_context_ext.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "orb/base/orb_globals.hpp"

namespace quorvel::naming::console {

void frmQuorvel::cmdResolve_Click() {
    try {
        const BusyCursor busy;
        const std::shared_ptr<c_NmContext> root = getNmRootContext();
        const std::shared_ptr<c_NmNameComponentSeq> name = getNCs();
        showObjectId(runOffWindowThread(*this, [&] { return requiredObject(root).resolve(name); }));
    } catch (...) {
        orb::OrbGlobals::instance().showError("cmdResolve");
    }
}

void frmQuorvel::cmdBind_Click() {
    try {
        const BusyCursor busy;
        const std::shared_ptr<c_NmContext> root = getNmRootContext();
        const std::shared_ptr<c_NmNameComponentSeq> name = getNCs();
        runOffWindowThread(*this, [&] { requiredObject(root).bind(name, testObj_); });
    } catch (...) {
        orb::OrbGlobals::instance().showError("cmdBind");
    }
}

void frmQuorvel::cmdRebind_Click() {
    try {
        const BusyCursor busy;
        const std::shared_ptr<c_NmContext> root = getNmRootContext();
        const std::shared_ptr<c_NmNameComponentSeq> name = getNCs();
        runOffWindowThread(*this, [&] { requiredObject(root).rebind(name, testObj_); });
    } catch (...) {
        orb::OrbGlobals::instance().showError("cmdRebind");
    }
}

void frmQuorvel::cmdUnbind_Click() {
    try {
        const BusyCursor busy;
        const std::shared_ptr<c_NmContext> root = getNmRootContext();
        const std::shared_ptr<c_NmNameComponentSeq> name = getNCs();
        runOffWindowThread(*this, [&] { requiredObject(root).unbind(name); });
    } catch (...) {
        orb::OrbGlobals::instance().showError("cmdUnbind");
    }
}

void frmQuorvel::cmdDestroy_Click() {
    try {
        const BusyCursor busy;
        const std::shared_ptr<c_NmContext> context = getTestContext();
        runOffWindowThread(*this, [&] { requiredObject(context).destroy(); });
    } catch (...) {
        orb::OrbGlobals::instance().showError("cmdDestroy");
    }
}

void frmQuorvel::cmdToString_Click() {
    try {
        const BusyCursor busy;
        const std::shared_ptr<c_NmContextExt> root = getNmRootContextExt();
        const std::shared_ptr<c_NmNameComponentSeq> name = getNCs();
        setText("txtString",
                runOffWindowThread(*this, [&] { return requiredObject(root).toString(name); }));
    } catch (...) {
        orb::OrbGlobals::instance().showError("cmdToString");
    }
}

void frmQuorvel::cmdResolveStr_Click() {
    try {
        const BusyCursor busy;
        const std::shared_ptr<c_NmContextExt> root = getNmRootContextExt();
        const std::string stringName = text("txtString");
        showObjectId(
            runOffWindowThread(*this, [&] { return requiredObject(root).resolveStr(stringName); }));
    } catch (...) {
        orb::OrbGlobals::instance().showError("cmdResolveStr");
    }
}

// The address comes from the fields as they stand now, not from the last
// Apply, and always carries the port and never the version.
void frmQuorvel::cmdToUrl_Click() {
    try {
        const BusyCursor busy;
        const std::shared_ptr<c_NmContextExt> root = getNmRootContextExt();
        const std::string address =
            toUrlAddress(text("txtNameServiceHost"), text("txtNameServicePort"));
        const std::string stringName = text("txtString");
        setText("txtURL", runOffWindowThread(*this, [&] {
                    return requiredObject(root).toUrl(address, stringName);
                }));
    } catch (...) {
        orb::OrbGlobals::instance().showError("cmdToUrl");
    }
}

void frmQuorvel::cmdToName_Click() {
    try {
        const BusyCursor busy;
        const std::shared_ptr<c_NmContextExt> root = getNmRootContextExt();
        const std::string stringName = text("txtString");
        setNCs(runOffWindowThread(*this, [&] { return requiredObject(root).toName(stringName); }));
    } catch (...) {
        orb::OrbGlobals::instance().showError("cmdToName");
    }
}

}  // namespace quorvel::naming::console
