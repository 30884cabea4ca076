// Apply with the TLS box checked: the root is sought at corbaloc:ssliop
// over TLS, verified against the trust anchors of QUORVEL_TLS_CA, and a
// server that cannot be verified is refused before any GIOP is sent, in
// an error box that says why. QUORVEL_TLS_INSECURE=1 is said once on
// standard error when the window starts.
#include "tests/console_support/console_fixture.hpp"
#include "tests/support/keyed_answers.hpp"
#include "tests/support/scoped_environment.hpp"
#include "tests/support/scripted_tls_server.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/test_certificates.hpp"

#include "orb/base/orb_system_exception.hpp"
#include "orb/transport/tls_settings.hpp"

#include <gtest/gtest.h>

#include <QCheckBox>

#include <optional>
#include <string>

using namespace quorvel::orb;
using namespace quorvel::test;

namespace {

TlsServerSetup servingWith(const TestCertificates& made) {
    TlsServerSetup setup;
    setup.certificate = made.server;
    return setup;
}

class ApplyOverTls : public ::testing::Test {
protected:
    ApplyOverTls() : made(folder.path()), server(servingWith(made)) {
        answers.serve(server.giop());
        for (const char* name : {kTlsCaVariable, kTlsCertVariable, kTlsKeyVariable,
                                 kTlsKeyPassFileVariable, kTlsInsecureVariable}) {
            environment.set(name, std::nullopt);
        }
    }

    // Opens the window under the environment set so far and presses Apply
    // with the TLS box checked.
    void applyOverTls() {
        console.open();
        console.window().findChild<QCheckBox*>(QStringLiteral("chkTLS"))->setChecked(true);
        console.apply("127.0.0.1", std::to_string(server.port()), "1.2");
    }

    TempFolder folder;
    TestCertificates made;
    KeyedAnswers answers;  // before the server, whose thread reads them
    ScriptedTlsServer server;
    ScopedEnvironment environment;
    ConsoleWindow console;
};

TEST_F(ApplyOverTls, FindsTheRootOverTlsWithTheTrustAnchorsOfTheEnvironment) {
    environment.set(kTlsCaVariable, made.caFile);
    applyOverTls();
    console.expectNoError();
    EXPECT_TRUE(console.nameGroupEnabled());
    const std::string url =
        "corbaloc:ssliop:1.2@127.0.0.1:" + std::to_string(server.port()) + "/NameService";
    EXPECT_EQ(console.labelText("lblNameServiceLoc"), url);
    EXPECT_GE(server.handshakes(), 1);
    const std::vector<RecordedRequest> asked = server.giop().requests();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front().key(), "NameService");
    EXPECT_EQ(asked.front().operation, "_is_a");
}

// Each row: the environment, and what the error box of Apply says. The
// server sees no GIOP request in any of them.
TEST_F(ApplyOverTls, AServerThatCannotBeVerifiedIsRefusedBeforeAnyRequest) {
    struct Case {
        const char* what;
        std::optional<std::string> caFile;
        std::vector<std::string> said;  // parts of the description
    };
    const Case cases[] = {
        {"the system's store only", std::nullopt, {"TLS", "127.0.0.1", kTlsCaVariable}},
        {"another CA", made.otherCaFile, {"TLS", "127.0.0.1"}},
        {"a CA file that is not there", folder.file("missing.pem"), {"missing.pem"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnvironment rowEnvironment;
        rowEnvironment.set(kTlsCaVariable, c.caFile);
        applyOverTls();
        const RecordedError error = console.takeError();
        for (const std::string& part : c.said) {
            EXPECT_NE(error.description.find(part), std::string::npos)
                << part << " not in: " << error.description;
        }
        EXPECT_FALSE(console.nameGroupEnabled());
        EXPECT_TRUE(server.giop().requests().empty());
        console.close();
    }
}

TEST_F(ApplyOverTls, InsecureIsSaidOnceOnStandardErrorAndThenTrustsAnyServer) {
    environment.set(kTlsInsecureVariable, "1");
    ::testing::internal::CaptureStderr();
    applyOverTls();
    const std::string said = ::testing::internal::GetCapturedStderr();
    console.expectNoError();
    EXPECT_TRUE(console.nameGroupEnabled());
    const std::string warning = "TLS verification is off";
    const size_t first = said.find(warning);
    ASSERT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find(warning, first + 1), std::string::npos) << said;
}

}  // namespace
