// The calls of a load run on the engine, many threads at once, against the
// in-memory name server: every operation without errors, the scratch
// context removed, and errors named by kind.
#include "naming/workload/naming_workload.hpp"
#include "naming/load/load_run.hpp"
#include "naming/proxies/m_nm_context.hpp"
#include "naming/proxies/m_nm_context_ext.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/proxies/nm_context_ext.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "naming/types/nm_string_name.hpp"
#include "naming/workload/error_kind.hpp"
#include "orb/api/orb_core.hpp"
#include "orb/base/orb_globals.hpp"
#include "tests/support/scripted_name_server.hpp"

#include <gtest/gtest.h>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::naming::load;
using namespace quorvel::naming::workload;
using namespace quorvel::test;

namespace {

using namespace std::chrono_literals;

class NamingWorkloadTest : public ::testing::Test {
protected:
    ScriptedNameServer server_;
    std::shared_ptr<OrbCore> core_ =
        OrbGlobals::instance().initOrb("", "", "0", 258, "", "", "", 5000);
    std::shared_ptr<c_NmContext> root_ = m_NmContext::narrow(
        core_->stringToObject("corbaloc::" + server_.target() + "/NameService"));
    std::shared_ptr<c_NmContextExt> rootExt_ = m_NmContextExt::narrow(root_);

    LoadResult run(NamingWorkload& workload, size_t threads, uint64_t calls) {
        LoadPlan plan;
        plan.threads = threads;
        plan.calls = calls;
        plan.warmup = 0ns;
        LoadEngine engine(
            plan, [&](size_t thread, uint64_t n) { workload.call(thread, n); }, pendingErrorKind,
            steadyLoadClock());
        return engine.run();
    }
};

TEST_F(NamingWorkloadTest, EveryOperationOnEightThreads) {
    for (const LoadOperation op :
         {LoadOperation::Resolve, LoadOperation::ResolveStr, LoadOperation::List,
          LoadOperation::BindUnbind, LoadOperation::Mixed}) {
        SCOPED_TRACE(std::string(operationText(op)));
        WorkloadSettings settings;
        settings.operation = op;
        settings.threads = 8;
        settings.bindings = 250;  // list reads three batches and destroys the iterator
        NamingWorkload workload(root_, rootExt_, settings);
        ASSERT_TRUE(workload.setUp({}));
        EXPECT_EQ(server_.rootBindings(), std::vector<std::string>{workload.scratchName()});
        const LoadResult result = run(workload, 8, 800);
        EXPECT_EQ(result.calls, 800u);
        EXPECT_EQ(result.errors, 0u)
            << (result.errorsByKind.empty() ? "" : result.errorsByKind.begin()->first);
        EXPECT_EQ(workload.remove(), "");
        EXPECT_EQ(server_.rootBindings(), std::vector<std::string>{});
        EXPECT_EQ(server_.liveContexts(), 0u);
        EXPECT_EQ(server_.liveIterators(), 0u);
    }
}

// A name of the user's: nothing is bound, no scratch context is made, and
// a name that is not bound counts as NotFound on every call.
TEST_F(NamingWorkloadTest, UsersNameNeedsNoScratchContext) {
    WorkloadSettings settings;
    settings.threads = 4;
    settings.nameText = "missing";
    settings.name = nameOf({"missing"});
    NamingWorkload workload(root_, rootExt_, settings);
    EXPECT_EQ(workload.scratchName(), "");
    ASSERT_TRUE(workload.setUp({}));
    const LoadResult result = run(workload, 4, 40);
    EXPECT_EQ(result.errors, 40u);
    ASSERT_EQ(result.errorsByKind.size(), 1u);
    EXPECT_EQ(result.errorsByKind.begin()->first, "NotFound");
    EXPECT_EQ(server_.rootBindings(), std::vector<std::string>{});
}

// A stop asked for during the set-up: it ends early, and remove takes
// away what was bound.
TEST_F(NamingWorkloadTest, StopDuringSetUpLeavesNothing) {
    WorkloadSettings settings;
    settings.bindings = 1000;
    NamingWorkload workload(root_, rootExt_, settings);
    int asked = 0;
    EXPECT_FALSE(workload.setUp([&] { return ++asked > 10; }));
    EXPECT_EQ(server_.rootBindings().size(), 1u);
    EXPECT_EQ(workload.remove(), "");
    EXPECT_EQ(server_.rootBindings(), std::vector<std::string>{});
    EXPECT_EQ(server_.liveContexts(), 0u);
}

TEST(ErrorKind, NamesOfRepositoryIds) {
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"IDL:omg.org/CORBA/TRANSIENT:1.0", "TRANSIENT"},
        {"IDL:omg.org/CosNaming/NamingContext/NotFound:1.0", "NotFound"},
        {"IDL:Thing:1.0", "Thing"},
        {"RMI:Something:0000", "RMI:Something:0000"},
        {"IDL:", "IDL:"},
        {"", ""},
    };
    for (const auto& [id, name] : rows) EXPECT_EQ(exceptionNameOf(id), name) << id;
}

}  // namespace
