// Counts from a hostile peer in the naming replies: each count on the wire
// is unsigned, and one that the rest of the reply cannot hold (2^31 and
// above included) is MARSHAL naming the count, never an empty sequence.
#include "proxy_wire_fixture.hpp"

#include "expect_error.hpp"

#include "nm_binding_iterator.hpp"
#include "nm_binding_seq.hpp"
#include "nm_context.hpp"
#include "nm_repository_ids.hpp"
#include "nm_string_seq.hpp"
#include "orb_system_exception.hpp"
#include "sun_initial_references.hpp"

#include <functional>

namespace {

using HostileCounts = ProxyWireTest;

struct CountRow {
    const char* what;
    std::function<ScriptedReply(uint32_t count)> sends;
    std::function<void()> call;
    const char* innermostLabel;  // where the count was read
};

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
         [&] { context->resolve(makeName({{"a", ""}})); }, "NmNameComponentSeq.read"},
        {"BindingList",
         [](uint32_t count) {
             return ScriptedReply::noException([count](OrbStream& out) {
                 out.writeUInt32(count);
                 writeName(out, {{"a", ""}});
                 out.writeULong(0);
             });
         },
         [&] {
             std::shared_ptr<c_NmBindingSeq> bl;
             std::shared_ptr<c_NmBindingIterator> bi;
             context->list(10, bl, bi);
         },
         "NmBindingSeq.read"},
        {"the name of a binding",
         [](uint32_t count) {
             return ScriptedReply::noException([count](OrbStream& out) {
                 out.writeULong(1);
                 out.writeUInt32(count);
                 out.writeULong(0);
             });
         },
         [&] {
             std::shared_ptr<c_NmBindingSeq> bl;
             std::shared_ptr<c_NmBindingIterator> bi;
             context->list(10, bl, bi);
         },
         "NmNameComponentSeq.read"},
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
            const auto error = errorOf<OrbError>(row.call, [](const OrbError& e) {
                return std::make_pair(e.number(), e.source() + " | " + e.description());
            });
            ASSERT_TRUE(error) << "a count of " << count << " was read as a sequence";
            EXPECT_EQ(error->first, systemExceptionNumber(SystemExceptionKind::MARSHAL))
                << error->second;
            EXPECT_NE(error->second.find(row.innermostLabel), std::string::npos) << error->second;
            EXPECT_NE(error->second.find("count of " + std::to_string(count)), std::string::npos)
                << error->second;
        }
    }
}
