// Names made from their components' text, and read back: the one maker of
// a Name, whose two brace forms (ids alone, ids with kinds) must not be
// confused, and a component formatted as the name of it alone.
#include "naming/types/nm_name_component.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "naming/types/nm_string_name.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quorvel::naming;

namespace {

// "id|kind" per component of the sequence itself, read past componentsOf.
std::vector<std::string> itemsOf(const c_NmNameComponentSeq& name) {
    std::vector<std::string> items;
    for (int32_t i = 0; i < name.Length(); ++i) {
        items.push_back(name.Item(i)->id + "|" + name.Item(i)->kind);
    }
    return items;
}

TEST(StringName, NameOfBuildsEachComponentInOrder) {
    const std::string id = "from a string";
    struct Case {
        const char* what;
        std::shared_ptr<c_NmNameComponentSeq> name;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"ids alone", nameOf({"a", "b"}), {"a|", "b|"}},
        {"an id and a kind", nameOf({{"a", "k"}}), {"a|k"}},
        {"ids with kinds", nameOf({{"a", "k"}, {"b", ""}, {id, "x"}}), {"a|k", "b|", id + "|x"}},
        {"one id of a string", nameOf({id}), {id + "|"}},
        {"no component", nameOf(NmNameText{}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.name, nullptr);
        EXPECT_EQ(itemsOf(*c.name), c.items);
    }
}

TEST(StringName, ComponentsOfReadsWhatNameOfMade) {
    const NmNameText components = {{"a.b", "k/"}, {"", ""}, {"c\\", ""}};
    EXPECT_EQ(componentsOf(nameOf(components).get()), components);
    EXPECT_EQ(componentsOf(nullptr), NmNameText{});
    // A missing component reads as the empty id and kind.
    c_NmNameComponentSeq holed;
    holed.Length(1);
    EXPECT_EQ(componentsOf(&holed), (NmNameText{{"", ""}}));
}

TEST(StringName, ComponentFormatsAsTheNameOfItAlone) {
    for (const NmComponentText& component :
         {NmComponentText{"a", ""}, NmComponentText{"", ""}, NmComponentText{"a/b", "c.d"},
          NmComponentText{"", "k"}, NmComponentText{"\\", ""}}) {
        SCOPED_TRACE(component.id + "|" + component.kind);
        EXPECT_EQ(formatStringName(component), formatStringName(NmNameText{component}));
        EXPECT_EQ(parseStringName(formatStringName(component)), NmNameText{component});
    }
}

}  // namespace
