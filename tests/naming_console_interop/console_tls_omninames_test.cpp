// The console against a real omniNames serving TLS only: with the TLS box
// checked and the test's CA in QUORVEL_TLS_CA, Apply finds the root
// context at corbaloc:ssliop, bind(name, obj) binds the test object there,
// and a second client over TLS resolves what the console bound.
#include "tests/console_support/console_fixture.hpp"
#include "tests/support/omninames_tls_server.hpp"
#include "tests/support/scoped_environment.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/test_certificates.hpp"

#include "naming/proxies/m_nm_context.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/types/nm_string_name.hpp"
#include "orb/api/orb_core.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/transport/tls_settings.hpp"

#include <gtest/gtest.h>

#include <QCheckBox>

#include <optional>
#include <string>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::test;

TEST(ConsoleOverTls, ApplyAndBindOnOmniNamesServingTlsOnly) {
    if (OmniNamesTlsServer::sslLibrary().empty()) {
        GTEST_SKIP() << "omniORB's SSL transport (libomniorb4-2) is not installed";
    }
    const TempFolder folder;
    const TestCertificates made(folder.path());
    OmniNamesTlsSetup setup;
    setup.certificate = made.server;
    setup.caFile = made.caFile;
    const OmniNamesTlsServer server(setup);

    ScopedEnvironment environment;
    for (const char* name :
         {kTlsCertVariable, kTlsKeyVariable, kTlsKeyPassFileVariable, kTlsInsecureVariable}) {
        environment.set(name, std::nullopt);
    }
    environment.set(kTlsCaVariable, made.caFile);

    ConsoleWindow console;
    console.open();
    console.window().findChild<QCheckBox*>(QStringLiteral("chkTLS"))->setChecked(true);
    console.apply(server.host(), std::to_string(server.sslPort()), "1.2");
    console.expectNoError();
    EXPECT_EQ(console.labelText("lblNameServiceLoc")
                  .rfind("corbaloc:ssliop:1.2@127.0.0.1:" + std::to_string(server.sslPort()) + "/",
                         0),
              0u)
        << console.labelText("lblNameServiceLoc");

    console.setName({{"over-tls", "obj"}});
    console.click("cmdBind");
    console.expectNoError();

    OrbSettings settings;
    settings.tls.caFile = made.caFile;
    const auto second = OrbCore::create(settings);
    const auto root = m_NmContext::narrow(second->stringToObject(server.corbaloc()));
    ASSERT_NE(root, nullptr);
    const auto bound = root->resolve(nameOf({{"over-tls", "obj"}}));
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->getId(), "My special object");
}
