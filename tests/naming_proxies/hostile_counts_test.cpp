// Counts from a hostile peer in the naming replies: each count on the wire
// is unsigned, and one that the rest of the reply cannot hold (2^31 and
// above included) is MARSHAL naming the count, never an empty sequence.
#include "tests/naming_proxies/proxy_wire_fixture.hpp"

#include "tests/support/expect_error.hpp"

#include "naming/bootstrap/sun_initial_references.hpp"
#include "naming/proxies/nm_binding_iterator.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/types/nm_binding_seq.hpp"
#include "naming/types/nm_repository_ids.hpp"
#include "naming/types/nm_string_seq.hpp"
#include "orb/base/orb_system_exception.hpp"

#include <chrono>
#include <functional>
#include <thread>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::test;

using namespace std::chrono_literals;

namespace {

using HostileCounts = ProxyWireTest;

struct CountRow {
    const char* what;
    std::function<ScriptedReply(uint32_t count)> sends;
    std::function<void()> call;
    const char* innermostLabel;  // where the count was read
};

void listTen(c_NmContext& context) {
    std::shared_ptr<c_NmBindingSeq> bl;
    std::shared_ptr<c_NmBindingIterator> bi;
    context.list(10, bl, bi);
}

// The call fails with MARSHAL naming the count, from where it was read.
void expectCountRefused(const std::function<void()>& call, const char* innermostLabel,
                        uint32_t count) {
    const auto error = errorOf<OrbError>(call, [](const OrbError& e) {
        return std::make_pair(e.number(), e.source() + " | " + e.description());
    });
    ASSERT_TRUE(error) << "a count of " << count << " was read as a sequence";
    EXPECT_EQ(error->first, systemExceptionNumber(SystemExceptionKind::MARSHAL)) << error->second;
    EXPECT_NE(error->second.find(innermostLabel), std::string::npos) << error->second;
    EXPECT_NE(error->second.find("count of " + std::to_string(count)), std::string::npos)
        << error->second;
}

}  // namespace

TEST_F(HostileCounts, TopBitCountsAreMarshalNamingTheCount) {
    const auto context = proxyAt<c_NmContext>("Root");
    const auto bootstrap = proxyAt<c_SunInitialReferences>("INIT");
    const CountRow rows[] = {
        {"NotFound rest_of_name",
         [](uint32_t count) {
             return ScriptedReply::userException(NmRepositoryId::kNotFound,
                                                 [count](OrbStream& out) {
                                                     out.writeULong(0);  // why
                                                     out.writeUInt32(count);
                                                     out.writeString("a");
                                                     out.writeString("");
                                                 });
         },
         [&] {
             context->resolve(makeName({{"a", ""}}));
         },
         "NmNameComponentSeq.read"},
        {"BindingList",
         [](uint32_t count) {
             return ScriptedReply::noException([count](OrbStream& out) {
                 out.writeUInt32(count);
                 writeName(out, {{"a", ""}});
                 out.writeULong(0);
             });
         },
         [&] { listTen(*context); }, "NmBindingSeq.read"},
        {"the name of a binding",
         [](uint32_t count) {
             return ScriptedReply::noException([count](OrbStream& out) {
                 out.writeULong(1);
                 out.writeUInt32(count);
                 out.writeULong(0);
             });
         },
         [&] { listTen(*context); }, "NmNameComponentSeq.read"},
        {"StringSeq of the bootstrap list",
         [](uint32_t count) {
             return ScriptedReply::noException([count](OrbStream& out) {
                 out.writeUInt32(count);
                 out.writeString("NameService");
             });
         },
         [&] { bootstrap->list(); }, "StringSeq.read"},
    };
    for (const CountRow& row : rows) {
        for (const uint32_t count : {0x80000000u, 0xFFFFFFFFu, 0x7FFFFFFFu}) {
            SCOPED_TRACE(std::string(row.what) + " " + std::to_string(count));
            server.enqueue(row.sends(count));
            expectCountRefused(row.call, row.innermostLabel, count);
        }
    }
}

// A fragmented reply is decoded while it arrives, so a count is first
// weighed against the message cap; storage is built only once the octets
// the count needs have come. A count within the cap that the reply never
// backs is MARSHAL naming the count, as for a whole message, not storage
// of millions of slots followed by a reply that ends early.
TEST_F(HostileCounts, CountsWithinTheCapAreBackedByOctetsBeforeStorage) {
    // IIOP 1.2 references: GIOP 1.2 replies may come in fragments.
    const auto context = std::make_shared<c_NmContext>();
    ASSERT_FALSE(context->setObjRef(objectAt("Root", kContextId)->getObjRef(), false));
    const auto bootstrap = std::make_shared<c_SunInitialReferences>();
    ASSERT_FALSE(bootstrap->setObjRef(objectAt("INIT", kInitialReferencesId)->getObjRef(), false));
    struct Row {
        const char* what;
        uint32_t count;  // within 32 MiB for its smallest element
        std::function<void(OrbStream&, uint32_t)> body;
        std::function<void()> call;
        const char* innermostLabel;
    };
    const Row rows[] = {
        {"BindingList", 4'000'000,
         [](OrbStream& out, uint32_t count) {
             out.writeUInt32(count);
             for (int i = 0; i < 20; ++i) {
                 writeName(out, {{"a", ""}});
                 out.writeULong(0);
             }
         },
         [&] { listTen(*context); }, "NmBindingSeq.read"},
        {"StringSeq of the bootstrap list", 6'000'000,
         [](OrbStream& out, uint32_t count) {
             out.writeUInt32(count);
             for (int i = 0; i < 20; ++i) out.writeString("NameService");
         },
         [&] { bootstrap->list(); }, "StringSeq.read"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto body = row.body;
        const uint32_t count = row.count;
        // The rest comes a little after the first piece, as from a server
        // still marshalling it, so the count is read before it is there.
        server.enqueue(ScriptedReply::noException([=](OrbStream& out) { body(out, count); })
                           .fragmented(64)
                           .inPieces(200, [](size_t n) {
                               if (n == 1) std::this_thread::sleep_for(50ms);
                           }));
        expectCountRefused(row.call, row.innermostLabel, count);
    }
}
