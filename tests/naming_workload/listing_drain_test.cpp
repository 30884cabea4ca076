// The one listing drain under the CLI's listing, the checks' walk and the
// load's list operation, against the in-memory name server: every binding
// read once, an endless iterator stopped or failed at the limit, a caller
// that stops or fails half-way; the iterator destroyed in every case.
#include "naming/harness/unreachable_object.hpp"
#include "naming/proxies/m_nm_context.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/proxies/nm_listing_drain.hpp"
#include "naming/types/nm_binding_seq.hpp"
#include "naming/types/nm_string_name.hpp"
#include "orb/api/orb_core.hpp"
#include "orb/base/orb_globals.hpp"
#include "orb/base/orb_system_exception.hpp"
#include "tests/support/scripted_name_server.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <stdexcept>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::test;

namespace {

constexpr size_t kBound = 25;
constexpr int32_t kBatch = 10;
constexpr size_t kNoLimit = std::numeric_limits<size_t>::max();

struct Drained {
    ListingEnd end;
    size_t seen = 0;  // bindings handed to the caller
    std::vector<int32_t> batches;
    bool lastSeen = false;
    std::optional<SystemExceptionKind> raised;  // a system exception that went on
    bool callerFailure = false;                 // the caller's own exception went on
};

struct Case {
    const char* what;
    NameServerFault fault;
    size_t limit;
    PastLimit pastLimit;
    int stopAfter;  // the caller stops after this many batches; 0: never
    int failAfter;  // the caller raises after this many batches; 0: never
};

Drained drain(const Case& c) {
    ScriptedNameServer server(c.fault);
    const std::shared_ptr<OrbCore> core =
        OrbGlobals::instance().initOrb("", "", "0", 258, "", "", "", 5000);
    const std::shared_ptr<c_NmContext> root =
        m_NmContext::narrow(core->stringToObject("corbaloc::" + server.target() + "/NameService"));
    const auto object = quorvel::naming::harness::unreachableObject(*core, "IDL:Drained:1.0", "o");
    for (size_t i = 0; i < kBound; ++i) root->bind(nameOf({"o" + std::to_string(i)}), object);

    Drained d;
    ListingDrain plan;
    plan.howMany = kBatch;
    plan.limit = c.limit;
    plan.pastLimit = c.pastLimit;
    try {
        d.end = drainListing(*root, plan, [&](const c_NmBindingSeq* batch, bool last) {
            d.batches.push_back(batch ? batch->Length() : 0);
            d.seen += static_cast<size_t>(d.batches.back());
            d.lastSeen = last;
            const int count = static_cast<int>(d.batches.size());
            if (count == c.failAfter) throw std::runtime_error("the caller failed");
            return count != c.stopAfter;
        });
    } catch (const OrbSystemException& e) {
        d.raised = e.kind();
    } catch (const std::runtime_error&) {
        d.callerFailure = true;
    }
    EXPECT_EQ(server.liveIterators(), 0u) << "the iterator was not destroyed";
    return d;
}

TEST(ListingDrain, EveryBindingOnceAndTheIteratorDestroyed) {
    const Drained d = drain({"whole", NameServerFault::None, kNoLimit, PastLimit::Stop, 0, 0});
    EXPECT_FALSE(d.raised);
    EXPECT_TRUE(d.end.ended);
    EXPECT_FALSE(d.end.pastLimit);
    EXPECT_TRUE(d.lastSeen);
    EXPECT_EQ(d.seen, kBound);
    EXPECT_EQ(d.end.read, kBound);
    for (const int32_t batch : d.batches) EXPECT_LE(batch, kBatch);
}

TEST(ListingDrain, EndsEarlyWithTheIteratorDestroyed) {
    const size_t limit = 3 * kBatch;
    const Case cases[] = {
        {"endless, stopped at the limit", NameServerFault::EndlessIterator, limit, PastLimit::Stop,
         0, 0},
        {"endless, failed at the limit", NameServerFault::EndlessIterator, limit, PastLimit::Fail,
         0, 0},
        {"the caller stops", NameServerFault::None, kNoLimit, PastLimit::Stop, 2, 0},
        {"the caller fails", NameServerFault::None, kNoLimit, PastLimit::Stop, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Drained d = drain(c);
        EXPECT_FALSE(d.end.ended);
        EXPECT_FALSE(d.lastSeen);
        if (c.fault == NameServerFault::EndlessIterator) {
            // The batch that went past the limit is read, and no call more.
            EXPECT_GT(d.seen, limit);
            EXPECT_LE(d.seen, limit + kBatch);
            if (c.pastLimit == PastLimit::Fail) {
                EXPECT_EQ(d.raised, SystemExceptionKind::IMP_LIMIT);
            } else {
                EXPECT_FALSE(d.raised);
                EXPECT_TRUE(d.end.pastLimit);
                EXPECT_EQ(d.end.read, d.seen);
            }
        } else {
            EXPECT_EQ(d.batches.size(), 2u);
            EXPECT_FALSE(d.raised);
            EXPECT_EQ(d.callerFailure, c.failAfter != 0);
        }
    }
}

}  // namespace
