// quorvel-cli against a scripted GIOP server, run as a program: the way
// through "INIT", the direct error when that fails, a server that never
// answers, and listings through the binding iterator, which is destroyed
// whether the listing completes or fails half-way.
#include "tests/cli/cli_runner.hpp"
#include "tests/naming_proxies/proxy_wire_fixture.hpp"
#include "tests/support/file_text.hpp"
#include "tests/support/keyed_answers.hpp"
#include "tests/support/temp_folder.hpp"

#include "orb/base/orb_system_exception.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <mutex>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::test;

namespace {

ScriptedReply systemReply(SystemExceptionKind kind, uint32_t minor = 0) {
    return ScriptedReply::systemException(systemExceptionRepositoryId(kind), minor, 1);
}

// count bindings "<prefix><first>" ... as a BindingList, of binding type
// 0 (object) or 1 (context).
void writeBindings(OrbStream& out, int first, int count, const std::string& prefix = "b",
                   uint32_t type = 0) {
    out.writeULong(count);
    for (int i = first; i < first + count; ++i) {
        out.writeULong(1);
        out.writeString(prefix + std::to_string(i));
        out.writeString("");
        out.writeULong(static_cast<int32_t>(type));
    }
}

// The id of the one-component name that a resolve request carries.
std::string resolvedId(const RecordedRequest& request) {
    OrbStream body = request.bodyStream();
    body.readULong();
    return body.readString();
}

// An IOR of a naming context at a port where nobody listens any more.
Ior staleContextIor(const std::string& key) {
    ScriptedGiopServer gone;
    return iorAtServer(gone, key, kContextId);
}

class CliWire : public ::testing::Test {
    KeyedAnswers answers_;

protected:
    void SetUp() override { answers_.serve(server); }
    void script(const std::string& key, const std::string& operation, Answer answer) {
        answers_.script(key, operation, std::move(answer));
    }
    std::string target() const { return "127.0.0.1:" + std::to_string(server.port()); }
    CliRun cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--ns", target()});
        return runCli(args);
    }
    std::vector<RecordedRequest> requestsTo(const std::string& key, const std::string& op) const {
        return ::requestsTo(server, key, op);
    }
    // The root context answers list with count bindings and, when rest is
    // more than 0, an iterator "Iter" that hands out rest more in batches.
    void listing(int count, int rest) {
        const Ior iterator = rest > 0 ? iorAtServer(server, "Iter", kIteratorId) : Ior{};
        script("NameService", "list", [=](const RecordedRequest&) {
            return ScriptedReply::noException([=](OrbStream& out) {
                writeBindings(out, 0, count);
                writeIor(out, iterator);
            });
        });
    }

    ScriptedGiopServer server;
};

TEST_F(CliWire, InitFallbackGivesTheRoot) {
    script("NameService", "_is_a", [](const RecordedRequest&) {
        return systemReply(SystemExceptionKind::OBJECT_NOT_EXIST);
    });
    const Ior root = iorAtServer(server, "RootCtx", kContextId);
    script("INIT", "get", [root](const RecordedRequest&) {
        return ScriptedReply::noException([root](OrbStream& out) { writeIor(out, root); });
    });
    script("RootCtx", "list", [](const RecordedRequest&) {
        return ScriptedReply::noException([](OrbStream& out) {
            writeBindings(out, 7, 1);
            writeIor(out, Ior{});
        });
    });
    const CliRun run = cli({"list"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "b7  object\n");
    EXPECT_EQ(run.err, "");
    const std::vector<RecordedRequest> init = requestsTo("INIT", "get");
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].minor, 0);  // the bootstrap dialect
    EXPECT_EQ(requestsTo("RootCtx", "list").size(), 1u);
}

TEST_F(CliWire, FailedFallbackReportsTheDirectError) {
    script("NameService", "_is_a", [](const RecordedRequest&) {
        return systemReply(SystemExceptionKind::OBJECT_NOT_EXIST, kOmgVmcid | 2);
    });
    script("INIT", "get",
           [](const RecordedRequest&) { return systemReply(SystemExceptionKind::TRANSIENT); });
    const CliRun run = cli({"resolve", "a"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.out, "");
    ASSERT_EQ(linesOf(run.err).size(), 1u) << run.err;
    EXPECT_EQ(run.err.rfind("Error 0x8004001A resolve: getNmRootContext", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("OBJECT_NOT_EXIST"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("(0x4F4D0002)"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("TRANSIENT"), std::string::npos) << run.err;
    EXPECT_EQ(requestsTo("INIT", "get").size(), 1u);
}

// A nil reference from "INIT" is no root: every command that needs one
// fails with exit code 3 instead of doing nothing.
TEST_F(CliWire, NilRootFromInitFails) {
    script("NameService", "_is_a", [](const RecordedRequest&) {
        return systemReply(SystemExceptionKind::OBJECT_NOT_EXIST);
    });
    script("INIT", "get", [](const RecordedRequest&) {
        return ScriptedReply::noException([](OrbStream& out) { writeIor(out, Ior{}); });
    });
    for (const std::vector<std::string>& args : {std::vector<std::string>{"list"},
                                                 {"list", "-r"},
                                                 {"ping"},
                                                 {"resolve", "a"},
                                                 {"complete-name", "--", "a"}}) {
        SCOPED_TRACE(args.front() + (args.size() > 1 ? " " + args[1] : ""));
        const CliRun run = cli(args);
        EXPECT_EQ(run.exitCode, 3) << run.out;
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("Missing an object"), std::string::npos) << run.err;
    }
}

// A peer that misbehaves ends the program with exit code 3 and one line
// naming what went wrong, within the runner's bound of ten seconds; the
// JSON form carries the same error.
TEST_F(CliWire, HostilePeersEndWithExitCodeThree) {
    struct Case {
        const char* label;
        std::function<ScriptedReply()> reply;
        const char* number;  // the error's number as printed
        const char* named;   // in the description
    };
    const Case cases[] = {
        {"never answers", [] { return ScriptedReply::silence(); }, "0x80040021", "TIMEOUT"},
        {"answers late",
         [] { return ScriptedReply::noException().delayed(std::chrono::seconds(3)); }, "0x80040021",
         "TIMEOUT"},
        {"closes without answer", [] { return ScriptedReply::drop(); }, nullptr, nullptr},
        {"sends no GIOP", [] { return ScriptedReply::raw(bytesOf("HTTP/1.1 400 Bad\r\n\r\n")); },
         "0x80040009", "MARSHAL"},
    };
    for (const Case& c : cases) {
        for (const bool json : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (json ? " json" : ""));
            server.setHandler([&c](const RecordedRequest&) { return c.reply(); });
            std::vector<std::string> args = {"--ns", target(), "--timeout", "300", "list"};
            if (json) args.push_back("--json");
            const CliRun run = runCli(args, {}, std::chrono::seconds(10));
            EXPECT_EQ(run.exitCode, 3) << run.err;
            ASSERT_EQ(linesOf(run.err).size(), 1u) << run.err;
            const std::string prefix = std::string("Error ") + (c.number ? c.number : "0x8004");
            EXPECT_EQ(run.err.rfind(prefix, 0), 0u) << run.err;
            EXPECT_NE(run.err.find(" list: getNmRootContext"), std::string::npos) << run.err;
            if (c.named) {
                EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
            }
            if (json) {
                const nlohmann::json document = nlohmann::json::parse(run.out, nullptr, false);
                EXPECT_EQ(document["exit_code"], 3) << run.out;
                EXPECT_EQ(run.err.rfind("Error " + document["error"]["number"].get<std::string>(),
                                        0),
                          0u);
            } else {
                EXPECT_EQ(run.out, "");
            }
        }
    }
}

// A user exception's members follow its description on the error line
// and stand in the JSON document's "exception".
TEST_F(CliWire, UserExceptionsShowTheirMembers) {
    const Ior cxt = iorAtServer(server, "Stopped", kContextId);
    struct Row {
        const char* label;
        const char* repositoryId;
        ScriptedReply::BodyWriter members;
        const char* lineEnd;  // what the error line ends with
        nlohmann::json exception;
    };
    const auto name = [](OrbStream& out) {
        out.writeULong(2);
        for (const char* id : {"a", "b"}) {
            out.writeString(id);
            out.writeString(std::string(id) == "b" ? "k" : "");
        }
    };
    const Row rows[] = {
        {"missing node",
         "IDL:omg.org/CosNaming/NamingContext/NotFound:1.0",
         [&](OrbStream& out) {
             out.writeULong(0);
             name(out);
         },
         "c_NmNotFoundEx (missing node, rest of name \"a/b.k\")",
         {{"name", "NotFound"},
          {"why", "missing node"},
          {"why_code", 0},
          {"rest_of_name", "a/b.k"}}},
        {"not context",
         "IDL:omg.org/CosNaming/NamingContext/NotFound:1.0",
         [&](OrbStream& out) {
             out.writeULong(1);
             name(out);
         },
         "c_NmNotFoundEx (not context, rest of name \"a/b.k\")",
         {{"name", "NotFound"},
          {"why", "not context"},
          {"why_code", 1},
          {"rest_of_name", "a/b.k"}}},
        {"not object, nothing left",
         "IDL:omg.org/CosNaming/NamingContext/NotFound:1.0",
         [](OrbStream& out) {
             out.writeULong(2);
             out.writeULong(0);
         },
         "c_NmNotFoundEx (not object, rest of name \"\")",
         {{"name", "NotFound"}, {"why", "not object"}, {"why_code", 2}, {"rest_of_name", ""}}},
        {"cannot proceed",
         "IDL:omg.org/CosNaming/NamingContext/CannotProceed:1.0",
         [&](OrbStream& out) {
             writeIor(out, cxt);
             name(out);
         },
         "c_NmCannotProceedEx (rest of name \"a/b.k\")",
         {{"name", "CannotProceed"}, {"rest_of_name", "a/b.k"}, {"cxt", iorToString(cxt)}}},
        {"no members",
         "IDL:omg.org/CosNaming/NamingContext/InvalidName:1.0",
         {},
         "c_NmInvalidNameEx",
         {{"name", "InvalidName"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        script("NameService", "resolve", [&row](const RecordedRequest&) {
            return ScriptedReply::userException(row.repositoryId, row.members);
        });
        const CliRun run = cli({"resolve", "a/b.k"});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        ASSERT_EQ(linesOf(run.err).size(), 1u) << run.err;
        const std::string line = linesOf(run.err)[0];
        ASSERT_GE(line.size(), std::string(row.lineEnd).size());
        EXPECT_EQ(line.substr(line.size() - std::string(row.lineEnd).size()), row.lineEnd) << line;

        const CliRun json = cli({"--json", "resolve", "a/b.k"});
        nlohmann::json document = nlohmann::json::parse(json.out, nullptr, false);
        EXPECT_EQ(document["error"]["exception"], row.exception) << json.out;
        EXPECT_EQ(document["error"]["description"].get<std::string>().find(" ("), std::string::npos)
            << "the description itself stays the exception's own";
    }

    // A binding of a tree that cannot be resolved shows the members too.
    script("NameService", "list", [](const RecordedRequest&) {
        return ScriptedReply::noException([](OrbStream& out) {
            writeBindings(out, 0, 1, "gone", 1);
            writeIor(out, Ior{});
        });
    });
    script("NameService", "resolve", [](const RecordedRequest&) {
        return ScriptedReply::userException("IDL:omg.org/CosNaming/NamingContext/NotFound:1.0",
                                            [](OrbStream& out) {
                                                out.writeULong(0);
                                                out.writeULong(1);
                                                out.writeString("gone0");
                                                out.writeString("");
                                            });
    });
    const CliRun tree = cli({"list", "-r"});
    EXPECT_EQ(tree.exitCode, 3);
    EXPECT_NE(tree.out.find("c_NmNotFoundEx (missing node, rest of name \"gone0\")\n"),
              std::string::npos)
        << tree.out;
    const nlohmann::json listed =
        nlohmann::json::parse(cli({"--json", "list", "-r"}).out, nullptr, false);
    EXPECT_EQ(listed.value(nlohmann::json::json_pointer("/bindings/0/error/exception/why"), ""),
              "missing node")
        << listed;
}

TEST_F(CliWire, NobodyListeningIsATransportFailure) {
    std::string closed;
    {
        ScriptedGiopServer gone;
        closed = "127.0.0.1:" + std::to_string(gone.port());
    }
    const CliRun run = runCli({"--ns", closed, "--timeout", "1000", "resolve", "a"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.err.rfind("Error 0x80040012 resolve: getNmRootContext", 0), 0u) << run.err;
}

// ping REF: "_non_existent" on the object itself, in the URL's version; a
// server may say that the object does not exist by answering true or by
// raising OBJECT_NOT_EXIST.
TEST_F(CliWire, PingAnObject) {
    struct Row {
        const char* name;
        Answer answer;
    };
    const Row rows[] = {
        {"answers true",
         [](const RecordedRequest&) {
             return ScriptedReply::noException([](OrbStream& out) { out.writeBoolean(true); });
         }},
        {"raises OBJECT_NOT_EXIST",
         [](const RecordedRequest&) { return systemReply(SystemExceptionKind::OBJECT_NOT_EXIST); }},
    };
    size_t before = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        script("Thing", "_non_existent", row.answer);
        const CliRun run = cli({"ping", server.corbaloc("Thing", "1.1"), "--count", "3", "--json"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const nlohmann::json document = nlohmann::json::parse(run.out);
        EXPECT_EQ(document["giop"], "1.1");
        EXPECT_EQ(document["non_existent"], true);
        EXPECT_EQ(document["round_trips_ms"].size(), 3u);
        const auto pings = requestsTo("Thing", "_non_existent");
        ASSERT_EQ(pings.size(), before + 3);
        EXPECT_EQ(pings[before].minor, 1);
        before = pings.size();
    }
    EXPECT_TRUE(requestsTo("NameService", "_is_a").empty());
}

TEST_F(CliWire, IteratorDestroyedAfterAFullListing) {
    // 10,000 bindings: 100 in the list, the rest in 99 batches of 100.
    listing(100, 9900);
    int handedOut = 100;
    std::mutex handed;
    script("Iter", "next_n", [&](const RecordedRequest& request) {
        OrbStream body = request.bodyStream();
        const int asked = body.readULong();
        std::lock_guard lock(handed);
        const int count = std::min(asked, 10000 - handedOut);
        const int first = handedOut;
        handedOut += count;
        return ScriptedReply::noException([=](OrbStream& out) {
            out.writeBoolean(count > 0);
            writeBindings(out, first, count);
        });
    });
    const CliRun run = cli({"list", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json document = nlohmann::json::parse(run.out);
    EXPECT_EQ(document["count"], 10000);
    ASSERT_EQ(document["bindings"].size(), 10000u);
    EXPECT_EQ(document["bindings"][9999]["name"], "b9999");
    const auto nextN = requestsTo("Iter", "next_n");
    EXPECT_EQ(nextN.size(), 100u);  // 99 batches and the empty answer
    for (const RecordedRequest& request : nextN) {
        EXPECT_EQ(request.bodyStream().readULong(), 100);
    }
    EXPECT_EQ(requestsTo("Iter", "destroy").size(), 1u);
}

TEST_F(CliWire, IteratorDestroyedWhenTheListingFailsHalfWay) {
    listing(2, 10);
    int calls = 0;
    script("Iter", "next_n", [&calls](const RecordedRequest&) {
        if (++calls == 1) {
            return ScriptedReply::noException([](OrbStream& out) {
                out.writeBoolean(true);
                writeBindings(out, 2, 2);
            });
        }
        return systemReply(SystemExceptionKind::NO_RESOURCES);
    });
    const CliRun run = cli({"list", "--batch", "2"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("Error 0x8004000E list: listBindings: nextN", 0), 0u) << run.err;
    const std::vector<RecordedRequest> all = server.requests();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().key(), "Iter");
    EXPECT_EQ(all.back().operation, "destroy");
    EXPECT_EQ(requestsTo("Iter", "next_n").size(), 2u);
    EXPECT_EQ(requestsTo("Iter", "destroy").size(), 1u);
}

// Text from the peer cannot break a line or reach the terminal as an
// escape sequence: control characters are printed as \xNN.
TEST_F(CliWire, PeerTextStaysOnItsLine) {
    script("NameService", "list", [](const RecordedRequest&) {
        return ScriptedReply::noException([](OrbStream& out) {
            out.writeULong(1);
            out.writeULong(1);
            out.writeString(
                "evil\x1b[2J\nfake\xc2\x9b"
                "2J");  // C1 CSI as well
            out.writeString("");
            out.writeULong(0);
            writeIor(out, Ior{});
        });
    });
    CliRun run = cli({"list"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "evil\\x1B[2J\\x0Afake\\x9B2J  object\n");

    script("NameService", "resolve", [](const RecordedRequest&) {
        return ScriptedReply::userException("IDL:Odd\r\nError 0 forged:1.0");
    });
    run = cli({"resolve", "a"});
    EXPECT_EQ(run.exitCode, 3);
    ASSERT_EQ(linesOf(run.err).size(), 1u) << run.err;
    EXPECT_EQ(run.err.rfind("Error 0x80040001 resolve: resolve", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\r'), std::string::npos) << run.err;
}

// A tree in which one context's server is gone and another answers list
// with a system exception: both show their error on their own line, the
// rest of the tree is listed, and the run ends with exit code 3.
TEST_F(CliWire, RecursiveListingShowsFailedContextsAndGoesOn) {
    script("NameService", "list", [](const RecordedRequest&) {
        return ScriptedReply::noException([](OrbStream& out) {
            out.writeULong(4);
            for (const auto& [id, type] : std::initializer_list<std::pair<const char*, int>>{
                     {"a", 1}, {"gone", 1}, {"sick", 1}, {"z", 0}}) {
                out.writeULong(1);
                out.writeString(id);
                out.writeString("");
                out.writeULong(type);
            }
            writeIor(out, Ior{});
        });
    });
    const Ior a = iorAtServer(server, "A", kContextId);
    const Ior sick = iorAtServer(server, "Sick", kContextId);
    const Ior gone = staleContextIor("Gone");
    script("NameService", "resolve", [=](const RecordedRequest& request) {
        const std::string id = resolvedId(request);
        const Ior found = id == "a" ? a : id == "sick" ? sick : gone;
        return ScriptedReply::noException([found](OrbStream& out) { writeIor(out, found); });
    });
    script("A", "list", [](const RecordedRequest&) {
        return ScriptedReply::noException([](OrbStream& out) {
            writeBindings(out, 0, 1, "x");
            writeIor(out, Ior{});
        });
    });
    script("Sick", "list",
           [](const RecordedRequest&) { return systemReply(SystemExceptionKind::NO_PERMISSION); });

    CliRun run = cli({"--timeout", "2000", "list", "-r"});
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(run.err, "list: 2 of the bindings could not be listed\n");
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 7u) << run.out;
    EXPECT_EQ(lines[0], "(root)");
    EXPECT_EQ(lines[1], "├── a/");
    EXPECT_EQ(lines[2], "│   └── x0");
    EXPECT_EQ(lines[3].rfind("├── gone/  !! Error 0x80040012 list: listBindings: list", 0), 0u)
        << lines[3];
    EXPECT_NE(lines[3].find("TRANSIENT"), std::string::npos) << lines[3];
    EXPECT_EQ(lines[4].rfind("├── sick/  !! Error 0x80040007 list: listBindings: list", 0), 0u)
        << lines[4];
    EXPECT_NE(lines[4].find("NO_PERMISSION"), std::string::npos) << lines[4];
    EXPECT_EQ(lines[5], "└── z");
    EXPECT_EQ(lines[6], "!! 2 bindings could not be listed");

    run = cli({"--timeout", "2000", "list", "-r", "--json"});
    EXPECT_EQ(run.exitCode, 3) << run.err;
    const nlohmann::json document = nlohmann::json::parse(run.out);
    EXPECT_EQ(document["exit_code"], 3);
    EXPECT_EQ(document["failed"], 2);
    const nlohmann::json& bindings = document["bindings"];
    ASSERT_EQ(bindings.size(), 4u);
    EXPECT_EQ(bindings[0]["bindings"][0]["name"], "x0");
    EXPECT_FALSE(bindings[0].contains("error"));
    const nlohmann::json& error = bindings[2]["error"];
    EXPECT_EQ(error["number"], "0x80040007");
    EXPECT_EQ(error["source"].get<std::string>().rfind("list: listBindings: list", 0), 0u);
    EXPECT_NE(error["description"].get<std::string>().find("NO_PERMISSION"), std::string::npos);
    EXPECT_TRUE(bindings[1]["error"].contains("description"));
    EXPECT_FALSE(bindings[1].contains("bindings"));
    EXPECT_FALSE(bindings[3].contains("error"));
}

// Hostile peers of a recursive listing: what the peer does, what the caller
// sees, and within what time it ends. Each row has a server of its own.
using Peer = std::function<ScriptedGiopServer::Handler(ScriptedGiopServer&)>;

// "_is_a" is true and every other operation of the peer is answered by answer.
Peer namingPeer(std::function<ScriptedReply(ScriptedGiopServer&, const RecordedRequest&)> answer) {
    return [answer](ScriptedGiopServer& server) {
        return [&server, answer](const RecordedRequest& request) {
            if (request.operation == "_is_a") {
                return ScriptedReply::noException([](OrbStream& out) { out.writeBoolean(true); });
            }
            return answer(server, request);
        };
    };
}

// Every context holds width new contexts, each of its own key: a tree
// without end but for the limit of bindings one listing reads.
Peer newContextsEverywhere(int width) {
    return namingPeer([width](ScriptedGiopServer& server, const RecordedRequest& request) {
        if (request.operation == "resolve") {
            const Ior child =
                iorAtServer(server, request.key() + "/" + resolvedId(request), kContextId);
            return ScriptedReply::noException([child](OrbStream& out) { writeIor(out, child); });
        }
        return ScriptedReply::noException([width](OrbStream& out) {
            writeBindings(out, 0, width, "c", 1);
            writeIor(out, Ior{});
        });
    });
}

TEST(CliWireHostile, PeersOfARecursiveListing) {
    constexpr const char* kStopped = "!! stopped after 100000 bindings, the most one listing reads";
    struct Case {
        const char* label;
        Peer peer;
        int exitCode;
        std::string err;  // the one line on standard error, if any
        std::function<void(const CliRun&, const ScriptedGiopServer&)> check;
        std::chrono::seconds within;
    };
    const Case cases[] = {
        {"1000 new contexts in every context", newContextsEverywhere(1000), 3,
         "list: stopped after 100000 bindings\n",
         [&](const CliRun& run, const ScriptedGiopServer& server) {
             const std::vector<std::string> lines = linesOf(run.out);
             ASSERT_EQ(lines.size(), 100002u);  // the root, 100,000 bindings, the note
             EXPECT_EQ(lines.back(), kStopped);
             EXPECT_NE(lines[lines.size() - 2].find("c999/  ..."), std::string::npos)
                 << lines[lines.size() - 2];
             size_t lists = 0;
             for (const RecordedRequest& request : server.requests()) {
                 lists += request.operation == "list";
             }
             // 100 contexts of 1,000 bindings fill the tree; the 101st
             // listing shows there are more.
             EXPECT_EQ(lists, 101u);
         },
         std::chrono::seconds(30)},
        {"next_n says more but sends nothing",
         namingPeer([](ScriptedGiopServer& server, const RecordedRequest& request) {
             if (request.operation == "next_n") {
                 return ScriptedReply::noException([](OrbStream& out) {
                     out.writeBoolean(true);
                     out.writeULong(0);
                 });
             }
             const Ior iterator = iorAtServer(server, "Iter", kIteratorId);
             return ScriptedReply::noException([iterator](OrbStream& out) {
                 writeBindings(out, 0, 2);
                 writeIor(out, iterator);
             });
         }),
         0, "",
         [&](const CliRun& run, const ScriptedGiopServer& server) {
             EXPECT_EQ(run.out, "(root)\n├── b0\n└── b1\n");
             EXPECT_EQ(requestsTo(server, "Iter", "next_n").size(), 1u);
             EXPECT_EQ(requestsTo(server, "Iter", "destroy").size(), 1u);
         },
         std::chrono::seconds(10)},
        {"a context that never answers list",
         namingPeer([](ScriptedGiopServer& server, const RecordedRequest& request) {
             if (request.key() == "Silent") return ScriptedReply::silence();
             if (request.operation == "resolve") {
                 const Ior silent = iorAtServer(server, "Silent", kContextId);
                 return ScriptedReply::noException(
                     [silent](OrbStream& out) { writeIor(out, silent); });
             }
             return ScriptedReply::noException([](OrbStream& out) {
                 writeBindings(out, 0, 2, "s", 1);
                 writeIor(out, Ior{});
             });
         }),
         3, "list: 1 of the bindings could not be listed\n",
         [&](const CliRun& run, const ScriptedGiopServer&) {
             const std::vector<std::string> lines = linesOf(run.out);
             ASSERT_EQ(lines.size(), 4u) << run.out;
             EXPECT_EQ(lines[1].rfind("├── s0/  !! Error 0x80040021 list: listBindings: list", 0),
                       0u)
                 << lines[1];
             // The second binding is the same context: a link, never asked again.
             EXPECT_EQ(lines[2], "└── s1/  -> s0 (shown before)");
             EXPECT_EQ(lines[3], "!! 1 binding could not be listed");
         },
         std::chrono::seconds(10)},
    };
    const auto lists = [](const ScriptedGiopServer& server) {
        size_t count = 0;
        for (const RecordedRequest& request : server.requests()) {
            count += request.operation == "list";
        }
        return count;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScriptedGiopServer server;
        server.setHandler(c.peer(server));
        const std::string target = "127.0.0.1:" + std::to_string(server.port());
        const auto start = std::chrono::steady_clock::now();
        const CliRun run =
            runCli({"--ns", target, "--timeout", "500", "list", "-r", "--jobs", "1"}, {}, c.within);
        EXPECT_LT(std::chrono::steady_clock::now() - start, c.within);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(run.err, c.err);
        c.check(run, server);

        // With 8 threads: the same output and exit code, within the same
        // time; the prefetch lists within the tree's budget (up to one
        // listing a thread past it) and the walk lists what it did not.
        const size_t listed = lists(server);
        const auto parallelStart = std::chrono::steady_clock::now();
        const CliRun parallel =
            runCli({"--ns", target, "--timeout", "500", "list", "-r", "--jobs", "8"}, {}, c.within);
        EXPECT_LT(std::chrono::steady_clock::now() - parallelStart, c.within);
        EXPECT_EQ(parallel.exitCode, run.exitCode);
        EXPECT_EQ(parallel.err, run.err);
        EXPECT_TRUE(parallel.out == run.out) << parallel.out.substr(0, 2000);
        EXPECT_LE(lists(server) - listed, 2 * listed + 8);
    }
}

// Names that the server's to_name would refuse are refused before
// anything is asked of it.
TEST_F(CliWire, MalformedNamesAreNeverSent) {
    for (const char* name : {"a.", "x\\y", "a..b", "a\\"}) {
        SCOPED_TRACE(name);
        const CliRun run = cli({"resolve", name});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.rfind("Error 0x80041000 resolve: parseStringName", 0), 0u) << run.err;
        EXPECT_NE(run.err.find("/InvalidName:1.0]"), std::string::npos) << run.err;
    }
    EXPECT_TRUE(requestsTo("NameService", "resolve").empty());
}

TEST_F(CliWire, BatchZeroAsksForEverythingAtOnce) {
    listing(3, 0);
    const CliRun run = cli({"list", "--batch", "0"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(linesOf(run.out).size(), 3u);
    const auto lists = requestsTo("NameService", "list");
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(lists[0].bodyStream().readULong()), 0xFFFFFFFFu);
}

}  // namespace

namespace {

// A bracketed IPv6 host:port target reaches a server on ::1.
TEST(CliWireIpv6, BracketedTarget) {
    ScriptedGiopServer server("::1");
    server.setHandler([](const RecordedRequest& request) {
        return ScriptedReply::noException([isA = request.operation == "_is_a"](OrbStream& out) {
            if (isA) {
                out.writeBoolean(true);
            } else {
                writeBindings(out, 0, 1);
                writeIor(out, Ior{});
            }
        });
    });
    const CliRun run =
        runCli({"--ns", "[::1]:" + std::to_string(server.port()), "--giop", "1.1", "list"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "b0  object\n");
    const std::vector<RecordedRequest> asked = server.requests();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].key(), "NameService");
    EXPECT_EQ(asked[0].minor, 1);
    EXPECT_EQ(asked[1].operation, "list");
}

}  // namespace

namespace {

// --log writes the ORB's log of every request; --hexdump adds the octets.
TEST_F(CliWire, LogWithHexDumps) {
    const TempFolder folder;
    const std::string log = folder.file("cli-wire-hexdump.log");
    const CliRun run = cli({"--log", log, "--hexdump", "unbind", "a"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string logged = fileText(log);
    EXPECT_NE(logged.find("Starting quorvel-cli"), std::string::npos) << logged;
    EXPECT_NE(logged.find(" unbind NO_EXCEPTION"), std::string::npos) << logged;
    EXPECT_NE(logged.find("  0000  47 49 4F 50"), std::string::npos) << logged;  // "GIOP"
}

}  // namespace
