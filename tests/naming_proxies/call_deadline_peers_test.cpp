// Peers that would stretch one call past its deadline: a CannotProceed
// whose context lives at a port that never answers. Decoding the reply
// narrows the context; that must cost nothing for the naming types and
// stay within the outer call's deadline for any other type.
#include "tests/naming_proxies/proxy_wire_fixture.hpp"

#include "tests/support/expect_error.hpp"

#include "naming/proxies/nm_cannot_proceed_ex.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/types/nm_repository_ids.hpp"
#include "orb/base/orb_error.hpp"
#include "orb/base/orb_system_exception.hpp"

#include <chrono>
#include <optional>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::test;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kDeadline = 800ms;
// The server spends half the deadline before it answers, so a nested call
// with a deadline of its own would end well past the outer one.
constexpr auto kServerDelay = 400ms;
// What a loaded machine may add to a deadline.
constexpr auto kMargin = 300ms;

struct SilentContextCase {
    const char* name;
    std::string contextType;  // the type id of the context in CannotProceed
    // The error the resolve raises: a user exception, or this system one.
    std::optional<SystemExceptionKind> systemError;
};

class CallDeadlinePeers : public ProxyWireTest {};

TEST_F(CallDeadlinePeers, CannotProceedPointingAtASilentPort) {
    ScriptedGiopServer silent;
    silent.setHandler([](const RecordedRequest&) { return ScriptedReply::silence(); });
    OrbSettings settings;
    settings.deadline = kDeadline;
    const auto orb = OrbCore::create(settings);

    const std::vector<SilentContextCase> cases = {
        {"NamingContextExt: known to be a NamingContext, not asked",
         NmRepositoryId::kNamingContextExt, std::nullopt},
        {"NamingContext itself", NmRepositoryId::kNamingContext, std::nullopt},
        {"another type: asked, under the outer deadline", "IDL:Acme/Context:1.0",
         SystemExceptionKind::TIMEOUT},
    };
    for (const SilentContextCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Ior context = iorAtServer(silent, "ctx", c.contextType);
        server.enqueue(
            ScriptedReply::userException(NmRepositoryId::kCannotProceed, [context](OrbStream& out) {
                writeIor(out, context);
                writeName(out, {{"rest", ""}});
            }).delayed(kServerDelay));
        auto proxy = std::make_shared<c_NmContext>();
        proxy->setObjRef(orb->stringToObject(server.corbaloc("NameService"))->getObjRef(), false);

        const auto started = Clock::now();
        std::optional<OrbError> error;
        std::shared_ptr<cOrbException> userException;
        try {
            (void)proxy->resolve(makeName({{"a", ""}}));
        } catch (const OrbUserException& e) {
            error = e;
            userException = e.exception();
        } catch (const OrbError& e) {
            error = e;
        }
        const auto elapsed = Clock::now() - started;
        ASSERT_TRUE(error) << "resolve returned";
        EXPECT_LT(elapsed, kDeadline + kMargin) << "past the outer deadline";
        if (c.systemError) {
            EXPECT_EQ(error->number(), systemExceptionNumber(*c.systemError)) << error->what();
            EXPECT_NE(std::string(error->what()).find("CannotProceed.read"), std::string::npos)
                << error->what();
            EXPECT_GE(elapsed, kDeadline) << "TIMEOUT before the deadline";
        } else {
            ASSERT_NE(userException, nullptr) << error->what();
            const auto* cannotProceed = dynamic_cast<c_NmCannotProceedEx*>(userException.get());
            ASSERT_NE(cannotProceed, nullptr);
            ASSERT_NE(cannotProceed->cxt, nullptr);
            EXPECT_EQ(cannotProceed->cxt->getObjRef()->typeId(), c.contextType);
            EXPECT_EQ(cannotProceed->rest_of_name->Length(), 1);
        }
    }
    // Only the context of another type was asked.
    ASSERT_TRUE(silent.waitForRequests(1, 1s));
    EXPECT_EQ(silent.requests().size(), 1u);
    EXPECT_EQ(silent.requests()[0].operation, "_is_a");
}

}  // namespace
