// quorvel-cli against a real omniNames, run as a program: every command's
// success and its typed failures with their exit codes, a tree with a loop,
// the same tree on eight threads, a context of 10,000 bindings, mkdir -p,
// and ior decode beside catior.
#include "tests/cli/cli_runner.hpp"
#include "tests/naming_interop/naming_interop_support.hpp"
#include "tests/support/file_text.hpp"
#include "tests/support/scripted_giop_server.hpp"
#include "tests/support/temp_folder.hpp"

#include "naming/cli/string_names.hpp"
#include "naming/types/nm_repository_ids.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_error.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/giop/orb_ior.hpp"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <set>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::naming::cli;
using namespace quorvel::test;

namespace {

using naming_interop::makeName;

class CliOmniNames : public naming_interop::NamingInteropTest {
protected:
    std::string target() const { return "127.0.0.1:" + std::to_string(omniNames().port()); }
    CliRun cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--ns", target()});
        return runCli(args);
    }
    nlohmann::json json(std::vector<std::string> args) {
        args.push_back("--json");
        const CliRun run = cli(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return nlohmann::json::parse(run.out, nullptr, false);
    }
    // A run that must fail with a CosNaming user exception of this name.
    void expectUserException(const std::vector<std::string>& args, const std::string& exception) {
        const CliRun run = cli(args);
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        EXPECT_EQ(run.out, "");
        ASSERT_EQ(linesOf(run.err).size(), 1u) << run.err;
        EXPECT_EQ(run.err.rfind("Error 0x80041000 " + args[0] + ": ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find("/" + exception + ":1.0]"), std::string::npos) << run.err;
    }
    std::set<std::string> namesIn(const std::string& context) {
        std::set<std::string> names;
        const nlohmann::json listed = json({"list", context});
        for (const auto& binding : listed["bindings"]) {
            names.insert(binding["name"].get<std::string>() + ":" +
                         binding["type"].get<std::string>());
        }
        return names;
    }
    std::string contextIor(const std::string& name) {
        return json({"resolve", name})["ior"].get<std::string>();
    }
};

TEST_F(CliOmniNames, ContextCommands) {
    // Upper-case hex digits, as the program writes IORs.
    std::string object = omniNames().rootIor();
    for (char& c : object) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(cli({"bind-new-context", "cc"}).exitCode, 0);

    CliRun run = cli({"bind", "cc/obj.k", object});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "bound cc/obj.k\n");
    expectUserException({"bind", "cc/obj.k", object}, "AlreadyBound");
    EXPECT_EQ(cli({"rebind", "cc/obj.k", object}).exitCode, 0);
    expectUserException({"rebind", "nowhere/obj", object}, "NotFound");

    run = cli({"resolve", "cc/obj.k"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(linesOf(run.out),
              (std::vector<std::string>{"IDL:omg.org/CosNaming/NamingContextExt:1.0", object}));
    expectUserException({"resolve", "cc/none"}, "NotFound");
    expectUserException({"resolve", "cc//x"}, "InvalidName");

    // new-context gives an unbound context; bind-context puts it in place.
    const nlohmann::json made = json({"new-context"});
    const std::string fresh = made["ior"].get<std::string>();
    EXPECT_EQ(fresh.rfind("IOR:", 0), 0u);
    EXPECT_EQ(made["type_id"], "IDL:omg.org/CosNaming/NamingContextExt:1.0")
        << "the type id of the IOR shown, not of the proxy";
    EXPECT_EQ(cli({"bind-context", "cc/sub", fresh}).exitCode, 0);
    expectUserException({"bind-context", "cc/sub", fresh}, "AlreadyBound");
    EXPECT_EQ(cli({"rebind-context", "cc/sub", fresh}).exitCode, 0);
    const CliRun notContext =
        cli({"bind-context", "cc/wrong",
             "corbaloc::127.0.0.1:" + std::to_string(omniNames().port()) + "/NoSuchKey"});
    EXPECT_EQ(notContext.exitCode, 3) << notContext.err;
    EXPECT_EQ(cli({"bind", "cc/sub/leaf", object}).exitCode, 0);
    EXPECT_EQ(namesIn("cc"), (std::set<std::string>{"obj.k:object", "sub:context"}));
    run = cli({"list", "cc"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> listed = linesOf(run.out);
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()),
              (std::set<std::string>{"obj.k  object", "sub    context"}))
        << run.out;
    expectUserException({"list", "cc/none"}, "NotFound");
    const CliRun notAContext = cli({"list", "cc/obj.k/x"});
    EXPECT_EQ(notAContext.exitCode, 1) << notAContext.err;  // NotFound: obj.k is no context

    // destroy refuses a context that holds bindings and changes nothing.
    expectUserException({"destroy", "cc/sub"}, "NotEmpty");
    EXPECT_EQ(namesIn("cc/sub"), (std::set<std::string>{"leaf:object"}));
    expectUserException({"remove", "cc/sub"}, "NotEmpty");
    run = cli({"remove", "cc/sub/leaf"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "removed cc/sub/leaf\n");
    EXPECT_EQ(cli({"destroy", "cc/sub"}).exitCode, 0);
    EXPECT_EQ(namesIn("cc"), (std::set<std::string>{"obj.k:object"}));
    const auto gone = errorOf([&] {
        std::shared_ptr<c_NmBindingSeq> bl;
        std::shared_ptr<c_NmBindingIterator> bi;
        c_NmContext destroyed;
        destroyed.setObjRef(core_->stringToObject(fresh)->getObjRef(), false);
        destroyed.list(1, bl, bi);
    });
    ASSERT_TRUE(gone) << "the destroyed context still answers";
    EXPECT_EQ(gone->kind(), SystemExceptionKind::OBJECT_NOT_EXIST);

    EXPECT_EQ(cli({"bind-new-context", "cc/empty"}).exitCode, 0);
    const nlohmann::json removed = json({"remove", "cc/empty"});
    EXPECT_EQ(removed["was"], "context");
    EXPECT_EQ(json({"remove", "cc/obj.k"})["was"], "object");
    expectUserException({"remove", "cc/obj.k"}, "NotFound");
    EXPECT_EQ(cli({"unbind", "cc"}).exitCode, 0);
    expectUserException({"unbind", "cc"}, "NotFound");
}

TEST_F(CliOmniNames, StringOperations) {
    CliRun run = cli({"to-string", "a/b", "k", "c", ""});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "a\\/b.k/c\n");

    const nlohmann::json name = json({"to-name", "a\\/b.k/c"});
    EXPECT_EQ(name["name"],
              nlohmann::json::parse(R"([{"id":"a/b","kind":"k"},{"id":"c","kind":""}])"));
    expectUserException({"to-name", "a//b"}, "InvalidName");

    run = cli({"to-url", ":example.org:2809", "a/b.k"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "corbaname::example.org:2809#a/b.k\n");
    expectUserException({"to-url", "", "a"}, "InvalidAddress");

    EXPECT_EQ(cli({"bind-new-context", "strs"}).exitCode, 0);
    const nlohmann::json found = json({"resolve-str", "strs"});
    EXPECT_EQ(found["type_id"], "IDL:omg.org/CosNaming/NamingContextExt:1.0");
    expectUserException({"resolve-str", "strs/none"}, "NotFound");
}

// The local parser, which checks every name before it is sent, reads each
// edge form as the server's to_name does: the same components, or
// InvalidName for both.
TEST_F(CliOmniNames, LocalParserAgreesWithToName) {
    const char* const forms[] = {
        // accepted by both
        ".",
        ".kind",
        "a.b",
        "a/./b",
        "./a",
        "a.b/.c",
        "a\\.",
        "\\.",
        ".\\.",
        "\\.\\.",
        "a.\\.",
        "\\/",
        "\\\\",
        ".\\\\",
        " ",
        "a b",
        // InvalidName from both
        "a..b",
        "..",
        "..a",
        "a.b.c",
        "a.b.",
        "a.",
        "id.",
        "\\..",
        "/a",
        "a/",
        "a//b",
        "\\",
        "a\\",
        ".\\",
        "x\\y",
        "\\a",
        "a.\\k",
    };
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        const CliRun run = cli({"to-name", form, "--json"});
        std::optional<nlohmann::json> local;
        try {
            nlohmann::json components = nlohmann::json::array();
            for (const NameText& part : parseStringName(form)) {
                components.push_back({{"id", part.id}, {"kind", part.kind}});
            }
            local = std::move(components);
        } catch (const OrbUserException& e) {
            EXPECT_EQ(e.exception()->TypeId(), NmRepositoryId::kInvalidName);
        }
        if (local) {
            ASSERT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(nlohmann::json::parse(run.out)["name"], *local);
        } else {
            EXPECT_EQ(run.exitCode, 1) << run.out;
            EXPECT_NE(run.err.find("/InvalidName:1.0]"), std::string::npos) << run.err;
        }
    }
}

// A context bound inside itself is listed once and shown as a link.
TEST_F(CliOmniNames, RecursiveListingShowsALoopOnce) {
    expectUserException({"bind-new-context", "loop/inner"}, "NotFound");  // no "loop" yet
    EXPECT_EQ(cli({"bind-new-context", "loop"}).exitCode, 0);
    EXPECT_EQ(cli({"bind-new-context", "loop/inner"}).exitCode, 0);
    EXPECT_EQ(cli({"bind", "loop/inner/leaf", omniNames().rootIor()}).exitCode, 0);
    EXPECT_EQ(cli({"bind-context", "loop/self", contextIor("loop")}).exitCode, 0);
    EXPECT_EQ(cli({"bind-context", "loop/inner/back", contextIor("loop")}).exitCode, 0);
    // A context bound in two places: the second is a link to the first.
    EXPECT_EQ(cli({"bind-context", "loop/alias", contextIor("loop/inner")}).exitCode, 0);

    const CliRun run = cli({"list", "loop", "--recursive"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 6u) << run.out;
    EXPECT_EQ(lines[0], "loop");
    std::multiset<std::string> shown(lines.begin() + 1, lines.end());
    EXPECT_EQ(shown.count("├── inner/") + shown.count("└── inner/"), 1u) << run.out;
    EXPECT_NE(run.out.find("back/  -> loop (shown before)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("self/  -> loop (shown before)"), std::string::npos) << run.out;
    const bool aliasFirst = run.out.find("alias/") < run.out.find("inner/");
    EXPECT_NE(run.out.find(aliasFirst ? "inner/  -> loop/alias (shown before)"
                                      : "alias/  -> loop/inner (shown before)"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("leaf"), run.out.rfind("leaf")) << "inner listed twice:\n" << run.out;
    EXPECT_NE(run.out.find("leaf"), std::string::npos) << run.out;

    const nlohmann::json tree = json({"list", "loop", "-r"});
    EXPECT_EQ(tree["count"], 5);
    // One level: the contexts not shown before are cut, not listed.
    const nlohmann::json depthOne = json({"list", "loop", "--max-depth", "1"});
    EXPECT_EQ(depthOne["count"], 3);
    int cut = 0;
    for (const auto& binding : depthOne["bindings"]) {
        EXPECT_FALSE(binding.contains("bindings")) << binding;
        cut += binding.value("cut", false);
    }
    EXPECT_EQ(cut, 2) << depthOne;  // inner and alias; self is a link
}

// The root bound inside itself, under the IOR that omniNames gives out,
// is known as the root reached through the corbaloc URL: its bindings are
// listed once, whatever else the suite's earlier tests left in it.
TEST_F(CliOmniNames, RootBoundInsideItself) {
    EXPECT_EQ(cli({"bind-context", "up", omniNames().rootIor()}).exitCode, 0);
    EXPECT_EQ(cli({"bind-new-context", "down"}).exitCode, 0);
    EXPECT_EQ(cli({"bind-context", "down/again", omniNames().rootIor()}).exitCode, 0);
    const CliRun run = cli({"list", "-r"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_FALSE(lines.empty()) << run.out;
    EXPECT_EQ(lines[0], "(root)");
    for (const char* shownOnce : {"── up/", "── down/", "── again/"}) {
        size_t times = 0;
        for (const std::string& line : lines) times += line.find(shownOnce) != std::string::npos;
        EXPECT_EQ(times, 1u) << shownOnce << " in\n" << run.out;
    }
    EXPECT_NE(run.out.find("── up/  -> (root) (shown before)\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("── again/  -> (root) (shown before)\n"), std::string::npos) << run.out;
}

// list -r --jobs 8 prints what --jobs 1 prints, text and JSON, on a tree
// with a loop (a context bound under its own child), a context bound
// twice, a context on a port nobody listens on, and contexts enough to
// keep the threads busy.
TEST_F(CliOmniNames, RecursiveListingOnEightThreadsIsTheSame) {
    const auto jobs = root()->bindNewContext(makeName({{"jobs"}}));
    ASSERT_NE(jobs, nullptr);
    const auto a = jobs->bindNewContext(makeName({{"a"}}));
    const auto b = a->bindNewContext(makeName({{"b"}}));
    b->bindContext(makeName({{"back"}}), a);
    jobs->bindContext(makeName({{"twice"}}), b);
    const auto object = anObject();
    for (int i = 0; i < 16; ++i) {
        const auto w = jobs->bindNewContext(makeName({{"w" + std::to_string(i)}}));
        w->bindNewContext(makeName({{"d"}}))->bind(makeName({{"y"}}), object);
        for (const char* leaf : {"x0", "x1", "x2"}) w->bind(makeName({{leaf}}), object);
    }
    uint16_t deadPort = 0;
    {
        const ScriptedGiopServer gone;
        deadPort = gone.port();
    }
    IiopProfile profile;
    profile.major = 1;
    profile.minor = 2;
    profile.endpoint = {"127.0.0.1", deadPort};
    profile.objectKey = {'N', 'S'};
    Ior dead;
    dead.typeId = naming_interop::kContextExtId;
    dead.profiles.push_back(encodeIiopProfile(profile));
    jobs->bindContext(makeName({{"dead"}}),
                      m_NmContext::narrow(core_->stringToObject(iorToString(dead))));

    for (const char* format : {"text", "json"}) {
        SCOPED_TRACE(format);
        std::vector<std::string> args = {"list", "jobs", "-r"};
        if (std::string(format) == "json") args.insert(args.begin(), "--json");
        std::vector<std::string> one = args;
        one.insert(one.end(), {"--jobs", "1"});
        args.insert(args.end(), {"--jobs", "8"});
        const CliRun reference = cli(one);
        const CliRun parallel = cli(args);
        EXPECT_EQ(reference.exitCode, 3) << reference.err;
        EXPECT_EQ(parallel.exitCode, reference.exitCode);
        EXPECT_EQ(parallel.out, reference.out);
        EXPECT_EQ(parallel.err, reference.err);
        if (std::string(format) == "text") {
            for (const char* line :
                 {"back/  -> jobs/a (shown before)", "twice/  -> jobs/a/b (shown before)",
                  "dead/  !! Error 0x80040012 list:", "w15/"}) {
                EXPECT_NE(reference.out.find(line), std::string::npos) << line << reference.out;
            }
        }
    }
}

// 10,000 bindings list whole in batches of 100 and in one call; the log
// shows the iterator destroyed when there was one.
TEST_F(CliOmniNames, TenThousandBindings) {
    const auto big = root()->bindNewContext(makeName({{"big"}}));
    ASSERT_NE(big, nullptr);
    const auto object = anObject();
    for (int i = 0; i < 10000; ++i) big->bind(makeName({{"n" + std::to_string(i), "k"}}), object);

    for (const char* batch : {"100", "0"}) {
        SCOPED_TRACE(batch);
        const TempFolder folder;
        const std::string log = folder.file("cli-big.log");
        const nlohmann::json listed = json({"--log", log, "list", "big", "--batch", batch});
        ASSERT_EQ(listed["count"], 10000);
        std::set<std::string> names;
        for (const auto& binding : listed["bindings"]) names.insert(binding["name"]);
        EXPECT_EQ(names.size(), 10000u);
        EXPECT_TRUE(names.count("n0.k") && names.count("n9999.k"));

        const std::string logged = fileText(log);
        size_t nextN = 0;
        size_t destroyed = 0;
        for (const std::string& line : linesOf(logged)) {
            nextN += line.find(" next_n NO_EXCEPTION") != std::string::npos;
            destroyed += line.find(" destroy NO_EXCEPTION") != std::string::npos;
        }
        if (std::string(batch) == "100") {
            EXPECT_EQ(nextN, 100u);  // 99 batches and the one that says no more
            EXPECT_EQ(destroyed, 1u);
        } else {
            EXPECT_EQ(nextN, 0u);  // everything came in the list reply
            EXPECT_EQ(destroyed, 0u);
        }
    }
}

TEST_F(CliOmniNames, BindNewContextWithParents) {
    expectUserException({"bind-new-context", "p/q/r"}, "NotFound");
    const nlohmann::json made = json({"bind-new-context", "--parents", "p/q/r"});
    EXPECT_EQ(made["created"], nlohmann::json::parse(R"(["p","p/q","p/q/r"])"));
    const nlohmann::json again = json({"bind-new-context", "p/q/s", "-p"});
    EXPECT_EQ(again["created"], nlohmann::json::parse(R"(["p/q/s"])"));
    EXPECT_EQ(namesIn("p/q"), (std::set<std::string>{"r:context", "s:context"}));
    expectUserException({"bind-new-context", "-p", "p/q/r"}, "AlreadyBound");
}

TEST_F(CliOmniNames, PingTheRoot) {
    const CliRun run = cli({"ping", "--count", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("3 calls of _non_existent: min "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("GIOP 1.2, char code set"), std::string::npos) << run.out;
    const nlohmann::json pinged = json({"--giop", "1.0", "ping", "-c", "4"});
    EXPECT_EQ(pinged["round_trips_ms"].size(), 4u);
    EXPECT_EQ(pinged["giop"], "1.0");
    EXPECT_EQ(pinged["non_existent"], false);
    EXPECT_LE(pinged["min_ms"].get<double>(), pinged["median_ms"].get<double>());
    EXPECT_LE(pinged["median_ms"].get<double>(), pinged["max_ms"].get<double>());
    EXPECT_EQ(pinged["char_code_set"], "ISO-8859-1");
    // omniNames' IOR names ISO-8859-1 as its native char code set (UTF-8
    // only by conversion), which the call then speaks.
    const CliRun viaIor = runCli({"--ns", omniNames().rootIor(), "ping", "--json", "-c", "1"});
    ASSERT_EQ(viaIor.exitCode, 0) << viaIor.err;
    const nlohmann::json negotiated = nlohmann::json::parse(viaIor.out);
    EXPECT_EQ(negotiated["char_code_set"], "ISO-8859-1");
    EXPECT_EQ(negotiated["giop"], "1.2");
}

// The fields that catior prints for omniNames' root, beside ours.
TEST_F(CliOmniNames, IorDecodeMatchesCatior) {
    if (std::system("command -v catior >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "catior is not installed (scripts/install-deps.sh installs it)";
    }
    FILE* pipe = ::popen(("catior '" + omniNames().rootIor() + "' 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string catior;
    char buffer[4096];
    while (const size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        catior.append(buffer, got);
    ASSERT_EQ(::pclose(pipe), 0) << catior;

    std::smatch m;
    ASSERT_TRUE(std::regex_search(catior, m, std::regex("Type ID: \"([^\"]*)\""))) << catior;
    const std::string typeId = m[1];
    ASSERT_TRUE(
        std::regex_search(catior, m, std::regex("IIOP (\\d\\.\\d) (\\S+) (\\d+) \"([^\"]*)\"")))
        << catior;
    const std::string version = m[1], host = m[2], port = m[3], key = m[4];
    std::map<std::string, std::string> codeSets;
    for (const char* field : {"char native code set", "char conversion code sets",
                              "wchar native code set", "wchar conversion code sets"}) {
        ASSERT_TRUE(std::regex_search(catior, m, std::regex(std::string(field) + ":\\s*(\\S+)")))
            << field << "\n"
            << catior;
        codeSets[field] = m[1];
    }

    const CliRun run = runCli({"ior", "decode", omniNames().rootIor(), "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json ours = nlohmann::json::parse(run.out);
    EXPECT_EQ(ours["type_id"], typeId);
    ASSERT_EQ(ours["profiles"].size(), 1u);
    const nlohmann::json& profile = ours["profiles"][0];
    EXPECT_EQ(profile["iiop_version"], version);
    EXPECT_EQ(profile["host"], host);
    EXPECT_EQ(std::to_string(profile["port"].get<int>()), port);
    EXPECT_EQ(profile["object_key"], key);
    nlohmann::json sets;
    for (const auto& component : profile["components"]) {
        if (component.value("name", "") == "TAG_CODE_SETS") sets = component;
    }
    ASSERT_FALSE(sets.is_null()) << profile;
    EXPECT_EQ(sets["char"]["native"], codeSets["char native code set"]);
    EXPECT_EQ(sets["char"]["conversion"][0], codeSets["char conversion code sets"]);
    EXPECT_EQ(sets["wchar"]["native"], codeSets["wchar native code set"]);
    EXPECT_EQ(sets["wchar"]["conversion"][0], codeSets["wchar conversion code sets"]);
    EXPECT_EQ(ours["corbaloc"], "corbaloc::" + version + "@" + host + ":" + port + "/" + key);

    // The human form names the same things.
    const CliRun text = runCli({"ior", "decode", omniNames().rootIor()});
    EXPECT_NE(text.out.find("IIOP " + version + " " + host + " " + port), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("TAG_ORB_TYPE omniORB"), std::string::npos) << text.out;
}

// The target may come from the environment, and a corbaloc URL target
// works as well as host:port.
TEST_F(CliOmniNames, TargetsFromEnvironmentAndUrl) {
    EXPECT_EQ(cli({"bind-new-context", "envtarget"}).exitCode, 0);
    const CliRun fromEnv = runCli({"list", "--json"}, {"QUORVEL_NS=" + target()});
    ASSERT_EQ(fromEnv.exitCode, 0) << fromEnv.err;
    EXPECT_NE(fromEnv.out.find("\"envtarget\""), std::string::npos);
    const CliRun fromUrl =
        runCli({"--ns", omniNames().corbaloc("NameService", "1.1"), "resolve", "envtarget"});
    EXPECT_EQ(fromUrl.exitCode, 0) << fromUrl.err;
    const CliRun fromIor = runCli({"--ns", omniNames().rootIor(), "resolve", "envtarget"});
    EXPECT_EQ(fromIor.exitCode, 0) << fromIor.err;
    EXPECT_EQ(fromIor.out, fromUrl.out);
}

}  // namespace
