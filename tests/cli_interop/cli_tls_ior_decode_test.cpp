// ior decode of the root reference that a real omniNames serving TLS hands
// out, run as the program: its SSL components field by field, the route a
// call takes and the corbaloc URL to the SSL ports, in text and JSON.
#include "tests/cli/cli_runner.hpp"
#include "tests/support/omninames_tls_server.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/test_certificates.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using namespace quorvel::test;

namespace {

TEST(CliTlsIorDecode, OmniNamesRootInEachConfiguration) {
    TempFolder folder;
    const TestCertificates certificates(folder.path());
    for (const bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "SSL and TCP" : "SSL only");
        OmniNamesTlsSetup setup;
        setup.certificate = certificates.server;
        setup.caFile = certificates.caFile;
        setup.plainEndpoint = plain;
        const OmniNamesTlsServer server(setup);
        const std::string ssl = "127.0.0.1:" + std::to_string(server.sslPort());

        const CliRun json = runCli({"ior", "decode", "--json", server.rootIor()});
        ASSERT_EQ(json.exitCode, 0) << json.err;
        const nlohmann::json decoded = nlohmann::json::parse(json.out);
        const nlohmann::json& profile = decoded.at("profiles").at(0);
        EXPECT_EQ(profile.at("port"), server.plainPort());  // 0 when SSL only
        std::vector<nlohmann::json> sslComponents;
        for (const nlohmann::json& component : profile.at("components")) {
            if (component.value("name", "") == "TAG_SSL_SEC_TRANS")
                sslComponents.push_back(component);
        }
        ASSERT_EQ(sslComponents.size(), 1u) << profile.dump(2);
        EXPECT_EQ(sslComponents[0].at("port"), server.sslPort());
        EXPECT_EQ(sslComponents[0].at("target_requires").at("value"), 0x66);
        EXPECT_EQ(sslComponents[0].at("target_requires").at("names").size(), 4u);
        const nlohmann::json& route = decoded.at("route");
        EXPECT_EQ(route.at("tls_required"), true);
        EXPECT_EQ(route.at("endpoints"),
                  (nlohmann::json{
                      {{"host", "127.0.0.1"}, {"port", server.sslPort()}, {"tls", true}}}));
        EXPECT_EQ(decoded.at("corbaloc"), server.corbaloc());

        const CliRun text = runCli({"ior", "decode", server.rootIor()});
        ASSERT_EQ(text.exitCode, 0) << text.err;
        for (const std::string& line : std::vector<std::string>{
                 "   TAG_SSL_SEC_TRANS port " + std::to_string(server.sslPort()),
                 "     target_supports 0x0066 Integrity, Confidentiality, EstablishTrustInTarget, "
                 "EstablishTrustInClient; target_requires 0x0066 Integrity, Confidentiality, "
                 "EstablishTrustInTarget, EstablishTrustInClient",
                 "route: TLS only to " + ssl +
                     "; the reference requires TLS (Integrity, Confidentiality, "
                     "EstablishTrustInTarget, EstablishTrustInClient)",
                 "corbaloc " + server.corbaloc()}) {
            EXPECT_NE(text.out.find(line + "\n"), std::string::npos) << line << "\n" << text.out;
        }
        // --quiet gives the URL that reaches it over TLS.
        const CliRun quiet = runCli({"ior", "decode", "-q", server.rootIor()});
        EXPECT_EQ(quiet.out, server.corbaloc() + "\n");
    }
}

}  // namespace
