// The checks run as quorvel-cli runs them, in the test's own process: one
// ORB aimed at the in-memory name server's root, and one check at a time.
#pragma once

#include "naming/check/check_runner.hpp"
#include "naming/proxies/m_nm_context.hpp"
#include "naming/proxies/nm_context.hpp"
#include "orb/api/orb_core.hpp"
#include "orb/base/orb_globals.hpp"
#include "tests/support/scripted_name_server.hpp"

#include <gtest/gtest.h>

namespace quorvel::test {

struct CheckCaller {
    // callDeadline: the ORB's deadline of each call, as --timeout sets it.
    explicit CheckCaller(const ScriptedNameServer& server, int32_t callDeadlineMs = 5000)
        : core(orb::OrbGlobals::instance().initOrb("", "", "0", 258, "", "", "", callDeadlineMs)),
          root(naming::m_NmContext::narrow(
              core->stringToObject("corbaloc::" + server.target() + "/NameService"))) {
        settings.callDeadline = std::chrono::milliseconds(callDeadlineMs);
    }

    // The check id alone with these settings; its result (an empty one,
    // and a test failure, when it did not run).
    naming::check::CheckResult runOne(const std::string& id,
                                      int32_t threads = naming::check::kDefaultRaceThreads) {
        settings.only = {id};
        settings.threads = threads;
        report = naming::check::runChecks(root, settings, {});
        if (report.results.size() != 1) {
            ADD_FAILURE() << id << ": " << report.results.size() << " results; "
                          << report.scratchFailure;
            return {};
        }
        return report.results.front();
    }

    std::shared_ptr<orb::OrbCore> core;
    std::shared_ptr<naming::c_NmContext> root;
    naming::check::CheckSettings settings;
    naming::check::CheckReport report;
};

}  // namespace quorvel::test
