// The four bind commands of quorvel-cli against a scripted GIOP server,
// run as a program: each sends its own operation, and none of the
// others, with the name and the reference it was given, and prints what
// it did.
#include "tests/cli/cli_runner.hpp"
#include "tests/naming_proxies/proxy_wire_fixture.hpp"
#include "tests/support/keyed_answers.hpp"

#include <gtest/gtest.h>

using namespace quorvel::orb;
using namespace quorvel::test;

namespace {

TEST(CliBindWire, EachCommandSendsItsOwnOperation) {
    struct Row {
        const char* command;
        const char* operation;
        const char* printed;
    };
    const Row rows[] = {
        {"bind", "bind", "bound a/b.k\n"},
        {"rebind", "rebind", "rebound a/b.k\n"},
        {"bind-context", "bind_context", "bound context a/b.k\n"},
        {"rebind-context", "rebind_context", "rebound context a/b.k\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        ScriptedGiopServer server;
        KeyedAnswers answers;
        answers.serve(server);
        const Ior object = iorAtServer(server, "Bound", kContextId);
        const CliRun run = runCli({"--ns", "127.0.0.1:" + std::to_string(server.port()),
                                   row.command, "a/b.k", iorToString(object)});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, row.printed);
        for (const Row& other : rows) {
            if (other.operation == row.operation) continue;
            EXPECT_TRUE(requestsTo(server, "NameService", other.operation).empty())
                << other.operation;
        }
        const std::vector<RecordedRequest> sent = requestsTo(server, "NameService", row.operation);
        ASSERT_EQ(sent.size(), 1u);
        OrbStream body = sent[0].bodyStream();
        ASSERT_EQ(body.readULong(), 2);
        for (const char* text : {"a", "", "b", "k"}) EXPECT_EQ(body.readString(), text);
        const std::optional<IiopProfile> profile = readIor(body).iiopProfile();
        ASSERT_TRUE(profile);
        EXPECT_EQ(std::string(profile->objectKey.begin(), profile->objectKey.end()), "Bound");
    }
}

}  // namespace
