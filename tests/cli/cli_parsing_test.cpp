// What quorvel-cli reads before it talks to anyone: stringified names and
// name server targets.
#include "naming/cli/cli_target.hpp"
#include "naming/cli/string_names.hpp"
#include "naming/types/nm_repository_ids.hpp"
#include "orb/base/orb_error.hpp"
#include "orb/base/orb_interfaces.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::naming::cli;

namespace {

TEST(CliStringNames, ParseAndFormat) {
    struct Case {
        const char* text;
        std::vector<NameText> components;
        const char* formatted;  // nullptr: the text itself
    };
    const Case cases[] = {
        {"a", {{"a", ""}}, nullptr},
        {"a.b", {{"a", "b"}}, nullptr},
        {"a/b.kind/c", {{"a", ""}, {"b", "kind"}, {"c", ""}}, nullptr},
        {".", {{"", ""}}, nullptr},
        {".k", {{"", "k"}}, nullptr},
        {"a\\/b", {{"a/b", ""}}, nullptr},
        {"a\\.b.c\\\\", {{"a.b", "c\\"}}, nullptr},
        {"a/./b", {{"a", ""}, {"", ""}, {"b", ""}}, nullptr},
        {".\\.", {{"", "."}}, nullptr},
        {"\\.\\.", {{"..", ""}}, nullptr},
        {"a\\.", {{"a.", ""}}, nullptr},
        {"\\\\", {{"\\", ""}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<NameText> parsed = parseStringName(c.text);
        ASSERT_EQ(parsed.size(), c.components.size());
        for (size_t i = 0; i < parsed.size(); ++i) {
            EXPECT_EQ(parsed[i].id, c.components[i].id);
            EXPECT_EQ(parsed[i].kind, c.components[i].kind);
        }
        EXPECT_EQ(formatStringName(parsed), c.formatted ? c.formatted : c.text);
    }
}

TEST(CliStringNames, MalformedNamesRaiseInvalidName) {
    // Each of these is InvalidName from omniNames' to_name too.
    for (const char* text : {"", "a//b", "/a", "a/", "a.b.c", "a..b", "..", "a\\", ".\\", "a.",
                             "a.b/c.", "\\..", "x\\y", "\\a", "a.\\k"}) {
        SCOPED_TRACE(text);
        try {
            parseStringName(text);
            ADD_FAILURE() << "parsed";
        } catch (const OrbUserException& e) {
            EXPECT_EQ(e.exception()->TypeId(), NmRepositoryId::kInvalidName);
            EXPECT_EQ(e.source(), "parseStringName");
            EXPECT_NE(e.description().find(std::string("\"") + text + "\""), std::string::npos)
                << e.description();
        }
    }
}

TEST(CliTargets, UrlsOfEveryForm) {
    struct Case {
        const char* target;
        const char* giop;
        const char* direct;
        const char* init;
    };
    const Case cases[] = {
        {"localhost:2809", "1.2", "corbaloc::1.2@localhost/NameService",
         "corbaloc::1.2@localhost/INIT"},
        {"ns.example", "1.0", "corbaloc::ns.example/NameService", "corbaloc::ns.example/INIT"},
        {"h:1900", "1.1", "corbaloc::1.1@h:1900/NameService", "corbaloc::1.1@h:1900/INIT"},
        {"[::1]:1900", "1.2", "corbaloc::1.2@[::1]:1900/NameService",
         "corbaloc::1.2@[::1]:1900/INIT"},
        {"::1", "1.2", "corbaloc::1.2@[::1]/NameService", "corbaloc::1.2@[::1]/INIT"},
        {"corbaloc::h:5/NameService", "1.0", "corbaloc::h:5/NameService", "corbaloc::h:5/INIT"},
        {"corbaloc::h:5/Other", "1.2", "corbaloc::h:5/Other", ""},
        {"corbaname::h#a/b", "1.2", "corbaname::h#a/b", ""},
        {"IOR:0000", "1.2", "IOR:0000", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const NameServerTarget target = nameServerTarget(c.target, c.giop);
        EXPECT_EQ(target.nameServiceUrl, c.direct);
        EXPECT_EQ(target.initUrl, c.init);
    }
    for (const char* bad : {"h:", "h:x", "h:0", "h:65536", "[::1", ":1900", "[::1]x"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(nameServerTarget(bad, "1.2"), CliUsageError);
    }
}

TEST(CliTargets, OptionThenEnvironmentThenDefault) {
    ::unsetenv("QUORVEL_NS");
    EXPECT_EQ(chosenTarget(""), "localhost:2809");
    ::setenv("QUORVEL_NS", "env.example:7", 1);
    EXPECT_EQ(chosenTarget(""), "env.example:7");
    EXPECT_EQ(chosenTarget("opt:1"), "opt:1");
    ::unsetenv("QUORVEL_NS");
}

}  // namespace
