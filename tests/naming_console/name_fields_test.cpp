// The six name fields: the name getNCs reads from them and the fields that
// setNCs fills from a name.
#include "naming/types/nm_name_component.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "naming/types/nm_string_name.hpp"
#include "tests/console_support/console_fixture.hpp"
#include "tests/support/expect_error.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::naming::console;
using namespace quorvel::test;

namespace {

using Components = std::vector<std::pair<std::string, std::string>>;  // id, kind

Components componentsOf(const c_NmNameComponentSeq& name) {
    Components components;
    for (int32_t i = 0; i < name.Length(); ++i) {
        const std::shared_ptr<c_NmNameComponent> component = name.Item(i);
        if (!component) {
            ADD_FAILURE() << "no component at " << i;
            return components;
        }
        components.emplace_back(component->id, component->kind);
    }
    return components;
}

std::shared_ptr<c_NmNameComponentSeq> toName(const Components& components) {
    NmNameText parts;
    for (const auto& [id, kind] : components) parts.emplace_back(id, kind);
    return quorvel::naming::nameOf(parts);
}

// Rows 1 to 3, as (id, kind), as the fields show them.
Components shownRows(const ConsoleWindow& console) {
    return {{console.text("txtNC1id"), console.text("txtNC1kind")},
            {console.text("txtNC2id"), console.text("txtNC2kind")},
            {console.text("txtNC3id"), console.text("txtNC3kind")}};
}

const Components kFilledRows = {{"old1", "k1"}, {"old2", "k2"}, {"old3", "k3"}};

}  // namespace

TEST(NameFields, GetNCsTakesTheRunOfFilledRows) {
    struct Case {
        const char* what;
        Components rows;  // rows 1 to 3
        Components name;
    };
    const Case cases[] = {
        {"all empty", {{"", ""}, {"", ""}, {"", ""}}, {}},
        {"row 1 empty, row 2 filled", {{"", ""}, {"b", "k"}, {"", ""}}, {}},
        {"row 1 empty, rows 2 and 3 filled", {{"", ""}, {"b", ""}, {"c", ""}}, {}},
        {"row 2 empty", {{"a", ""}, {"", ""}, {"c", "k"}}, {{"a", ""}}},
        {"row 1 kind only", {{"", "k"}, {"", ""}, {"", ""}}, {{"", "k"}}},
        {"three rows, row 3 kind only",
         {{"a", "x"}, {"b", ""}, {"", "z"}},
         {{"a", "x"}, {"b", ""}, {"", "z"}}},
        {"texts unchanged",
         {{" a ", "b c"}, {"Gr\u00fc\u00dfe", "\u65e5\u672c"}, {"a.b/c", "\\"}},
         {{" a ", "b c"}, {"Gr\u00fc\u00dfe", "\u65e5\u672c"}, {"a.b/c", "\\"}}},
    };
    ConsoleWindow console;
    frmQuorvel& window = console.open();
    EXPECT_EQ(componentsOf(*window.getNCs()), (Components{{"Hello", ""}}));  // initial texts
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        console.setName(c.rows);
        EXPECT_EQ(componentsOf(*window.getNCs()), c.name);
        EXPECT_EQ(shownRows(console), c.rows);
    }
}

TEST(NameFields, GetNCsGivesFreshComponents) {
    ConsoleWindow console;
    frmQuorvel& window = console.open();
    console.setName({{"a", "x"}, {"b", "y"}});
    const std::shared_ptr<c_NmNameComponentSeq> first = window.getNCs();
    const std::shared_ptr<c_NmNameComponentSeq> second = window.getNCs();
    ASSERT_NE(first, second);
    first->Item(0)->id = "changed";
    first->Item(1, std::make_shared<c_NmNameComponent>(c_NmNameComponent{"other", ""}));
    EXPECT_EQ(componentsOf(*second), (Components{{"a", "x"}, {"b", "y"}}));
    EXPECT_EQ(componentsOf(*window.getNCs()), (Components{{"a", "x"}, {"b", "y"}}));
    EXPECT_EQ(console.text("txtNC1id"), "a");
}

// setNCs over rows that all hold text; getNCs afterwards gives the name
// that resolve(name) would send.
TEST(NameFields, SetNCsShowsTheFirstThreeComponents) {
    struct Case {
        const char* what;
        Components name;
        Components rows;
    };
    const Case cases[] = {
        {"empty name", {}, {{"", ""}, {"", ""}, {"", ""}}},
        {"one component", {{"a", "x"}}, {{"a", "x"}, {"", ""}, {"", ""}}},
        {"two components", {{"", "x"}, {"b", ""}}, {{"", "x"}, {"b", ""}, {"", ""}}},
        {"five components",
         {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}},
         {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
        {"texts unchanged",
         {{" Gr\u00fc\u00dfe ", "a b"}},
         {{" Gr\u00fc\u00dfe ", "a b"}, {"", ""}, {"", ""}}},
    };
    ConsoleWindow console;
    frmQuorvel& window = console.open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        console.setName(kFilledRows);
        const std::shared_ptr<c_NmNameComponentSeq> name = toName(c.name);
        window.setNCs(name);
        EXPECT_EQ(shownRows(console), c.rows);
        EXPECT_EQ(componentsOf(*name), c.name);  // only read
        Components sent = c.name;
        sent.resize(std::min<size_t>(sent.size(), 3));
        EXPECT_EQ(componentsOf(*window.getNCs()), sent);
    }
    console.expectNoError();
}

// Rows are filled from 3 down to 1, so a failure leaves the rows already
// changed as they are now.
TEST(NameFields, SetNCsFailures) {
    struct Case {
        const char* what;
        std::shared_ptr<c_NmNameComponentSeq> name;
        Components rows;
    };
    const std::shared_ptr<c_NmNameComponentSeq> holed = toName({{"a", ""}, {"b", ""}});
    holed->Item(1, nullptr);
    const Case cases[] = {
        {"no name", nullptr, kFilledRows},
        {"no component at index 1", holed, {kFilledRows[0], kFilledRows[1], {"", ""}}},
    };
    ConsoleWindow console;
    frmQuorvel& window = console.open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        console.setName(kFilledRows);
        const auto error = errorOf<OrbError>([&] { window.setNCs(c.name); },
                                             [](const OrbError& e) {
                                                 return std::pair(e.source(), e.description());
                                             });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->first, "setNCs");
        EXPECT_EQ(error->second, "Missing an object");
        EXPECT_EQ(shownRows(console), c.rows);
    }
    console.expectNoError();
}
