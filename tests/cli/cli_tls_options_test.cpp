// The TLS options of quorvel-cli, run as a program: files that cannot be
// used are refused before anything is sent (exit 2, naming the file), from
// the options and from the QUORVEL_TLS_* environment alike; switching
// verification off is said once, on standard error only.
#include "tests/cli/cli_runner.hpp"
#include "tests/support/file_text.hpp"
#include "tests/support/scripted_giop_server.hpp"
#include "tests/support/scripted_name_server.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/test_certificates.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

using namespace quorvel::test;

namespace {

TEST(CliTlsOptions, UnusableFilesAreRefusedBeforeAnythingIsSent) {
    TempFolder folder;
    const TestCertificates certificates(folder.path());
    const std::string missing = folder.file("missing.pem");
    const std::string text = folder.file("not-pem.txt");
    std::ofstream(text) << "no PEM object here\n";
    const std::string unreadable = folder.file("unreadable.pem");
    std::filesystem::copy_file(certificates.caFile, unreadable);
    std::filesystem::permissions(unreadable, std::filesystem::perms::none);
    const std::string& ca = certificates.caFile;
    const std::string& cert = certificates.client.cert;
    const std::string& key = certificates.client.key;

    ScriptedGiopServer server;
    const std::string ns = "127.0.0.1:" + std::to_string(server.port());
    struct Row {
        const char* name;
        std::vector<std::string> args;         // before the command
        std::vector<std::string> environment;  // QUORVEL_TLS_*
        std::string says;                      // in standard error
    };
    const std::vector<Row> rows = {
        {"missing trust anchors",
         {"--tls-ca", missing},
         {},
         "the TLS trust anchor file \"" + missing + "\" cannot be read"},
        {"trust anchors without PEM",
         {"--tls-ca", text},
         {},
         "the TLS trust anchor file \"" + text + "\" holds no PEM CERTIFICATE"},
        {"a key as trust anchors", {"--tls-ca", key}, {}, "holds no PEM CERTIFICATE"},
        {"missing client certificate",
         {"--tls-cert", missing, "--tls-key", key},
         {},
         "the TLS client certificate file \"" + missing + "\""},
        {"client certificate without PEM",
         {"--tls-cert", text, "--tls-key", key},
         {},
         "\"" + text + "\" holds no PEM CERTIFICATE"},
        {"certificate without a key anywhere",
         {"--tls-cert", cert},
         {},
         "the TLS client certificate and key file \"" + cert + "\" holds no PEM PRIVATE KEY"},
        {"a certificate as key",
         {"--tls-cert", cert, "--tls-key", ca},
         {},
         "the TLS key file \"" + ca + "\" holds no PEM PRIVATE KEY"},
        {"key without certificate",
         {"--tls-key", key},
         {},
         "the TLS key file \"" + key + "\" is given without a client certificate"},
        {"missing pass phrase file",
         {"--tls-cert", cert, "--tls-key", certificates.client.encryptedKey, "--tls-key-pass-file",
          missing},
         {},
         "the TLS key pass phrase file \"" + missing + "\" cannot be read"},
        {"missing trust anchors from the environment",
         {},
         {"QUORVEL_TLS_CA=" + missing},
         "\"" + missing + "\" cannot be read"},
        {"missing certificate from the environment",
         {},
         {"QUORVEL_TLS_CERT=" + missing, "QUORVEL_TLS_KEY=" + key},
         "\"" + missing + "\""},
        {"key from the environment without certificate",
         {},
         {"QUORVEL_TLS_KEY=" + key},
         "is given without a client certificate"},
        {"pass phrase file from the environment",
         {"--tls-cert", cert, "--tls-key", key},
         {"QUORVEL_TLS_KEY_PASS_FILE=" + missing},
         "pass phrase file \"" + missing + "\""},
        {"wrong pass phrase",
         {"--tls-cert", cert, "--tls-key", certificates.client.encryptedKey, "--tls-key-pass-file",
          text},
         {},
         "the TLS key file \"" + certificates.client.encryptedKey + "\" could not be loaded"},
        {"encrypted key without pass phrase",
         {"--tls-cert", cert, "--tls-key", certificates.client.encryptedKey},
         {},
         "could not be loaded"},
        {"the key of another certificate",
         {"--tls-cert", cert, "--tls-key", certificates.server.key},
         {},
         "\"" + certificates.server.key + "\" could not be loaded: key values mismatch"},
        {"the option before the environment",
         {"--tls-ca", missing},
         {"QUORVEL_TLS_CA=" + ca},
         "\"" + missing + "\""},
    };
    std::vector<Row> all = rows;
    if (::geteuid() != 0) {  // root reads any file
        all.push_back({"unreadable trust anchors",
                       {"--tls-ca", unreadable},
                       {},
                       "\"" + unreadable + "\" cannot be read: Permission denied"});
    }
    for (const Row& row : all) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args = {"--ns", ns};
        args.insert(args.end(), row.args.begin(), row.args.end());
        args.push_back("list");
        const CliRun run = runCli(args, row.environment);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find(row.says), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(server.connectionCount(), 0) << "nothing was sent";
}

TEST(CliTlsOptions, UsableFilesAreTakenAndTheCommandRuns) {
    TempFolder folder;
    const TestCertificates certificates(folder.path());
    ScriptedNameServer server;
    const std::vector<std::vector<std::string>> rows = {
        {"--tls-ca", certificates.caFile},
        {"--tls-cert", certificates.client.cert, "--tls-key", certificates.client.key},
        {"--tls-cert", certificates.client.keyAndCert},
        {"--tls-cert", certificates.client.cert, "--tls-key", certificates.client.encryptedKey,
         "--tls-key-pass-file", certificates.client.passPhraseFile},
    };
    for (const auto& tls : rows) {
        SCOPED_TRACE(tls[1]);
        std::vector<std::string> args = {"--ns", server.target()};
        args.insert(args.end(), tls.begin(), tls.end());
        args.push_back("list");
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
    }
}

TEST(CliTlsOptions, InsecureIsSaidOnceOnStandardErrorOnly) {
    ScriptedNameServer server;
    const std::string warning = "warning: TLS verification is off";
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> environment;
        size_t said;
    } rows[] = {
        {"the option", {"--tls-insecure"}, {}, 1},
        {"the environment", {}, {"QUORVEL_TLS_INSECURE=1"}, 1},
        {"both", {"--tls-insecure"}, {"QUORVEL_TLS_INSECURE=1"}, 1},
        {"the environment other than 1", {}, {"QUORVEL_TLS_INSECURE=yes"}, 0},
        {"neither", {}, {}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A recursive listing makes many calls in one run.
        std::vector<std::string> args = {"--ns", server.target()};
        args.insert(args.end(), row.args.begin(), row.args.end());
        for (const char* arg : {"list", "--recursive"}) args.push_back(arg);
        const CliRun run = runCli(args, row.environment);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(occurrences(run.err, warning), row.said) << run.err;
        EXPECT_EQ(run.out.find("TLS"), std::string::npos) << run.out;
    }
}

}  // namespace
