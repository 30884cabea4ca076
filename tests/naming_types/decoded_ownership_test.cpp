// What a decoded reply's elements share and what they own: every element is
// its own object, and whatever part of a reply the caller keeps stays valid
// after the list, the stream and the other elements are gone (run under the
// address sanitizer, a dangling element faults here).
#include "tests/support/byte_helpers.hpp"

#include "naming/types/nm_binding.hpp"
#include "naming/types/nm_binding_seq.hpp"
#include "naming/types/nm_name_component.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "naming/types/nm_not_found_ex.hpp"
#include "orb/cdr/orb_stream.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::test;

namespace {

// Long enough that the decoded objects of each kind fill several chunks,
// with names of 0, 1 and 2 components, so that chunk ends fall among them.
constexpr int kBindings = 700;

int componentsOf(int i) { return i % 7 == 3 ? 2 : (i % 11 == 5 ? 0 : 1); }
std::string idOf(int i, int c) { return "b" + std::to_string(i) + "." + std::to_string(c); }

Bytes listWire(int n, const std::string& prefix = "") {
    OrbStream out;
    out.writeULong(n);
    for (int i = 0; i < n; ++i) {
        out.writeULong(componentsOf(i));
        for (int c = 0; c < componentsOf(i); ++c) {
            out.writeString(prefix + idOf(i, c));
            out.writeString(c == 0 ? "" : "a kind longer than fits inline: " + idOf(i, c));
        }
        out.writeULong(i % 2);
    }
    return out.bytes();
}

OrbStream reader(Bytes bytes) { return OrbStream(std::move(bytes), kHostLittle, 0); }

// "id/kind" of each component of binding i, then its type.
std::string describe(const c_NmBinding& b) {
    std::string text;
    for (int32_t c = 0; c < b.binding_name->Length(); ++c) {
        text += b.binding_name->Item(c)->id + "/" + b.binding_name->Item(c)->kind + " ";
    }
    return text + std::to_string(b.binding_type);
}
std::string expected(int i, const std::string& prefix = "") {
    std::string text;
    for (int c = 0; c < componentsOf(i); ++c) {
        text += prefix + idOf(i, c) + "/" +
                (c == 0 ? "" : "a kind longer than fits inline: " + idOf(i, c)) + " ";
    }
    return text + std::to_string(i % 2);
}

TEST(DecodedList, EveryElementIsItsOwnObjectAndWritesBackTheSameOctets) {
    const Bytes wire = listWire(kBindings);
    OrbStream in = reader(wire);
    c_NmBindingSeq list;
    list.readMe(in, 0);
    ASSERT_EQ(list.Length(), kBindings);
    EXPECT_EQ(list.Capacity(), kBindings);
    std::set<const void*> bindings, names, components;
    size_t componentCount = 0;
    for (int i = 0; i < kBindings; ++i) {
        const auto b = list.Item(i);
        ASSERT_EQ(describe(*b), expected(i)) << i;
        EXPECT_EQ(b->binding_name->Capacity(), componentsOf(i));
        bindings.insert(b.get());
        names.insert(b->binding_name.get());
        for (int32_t c = 0; c < b->binding_name->Length(); ++c) {
            components.insert(b->binding_name->Item(c).get());
            ++componentCount;
        }
    }
    EXPECT_EQ(bindings.size(), size_t(kBindings));
    EXPECT_EQ(names.size(), size_t(kBindings));
    EXPECT_EQ(components.size(), componentCount);

    // A decoded element changed in place changes only itself.
    list.Item(1)->binding_name->Item(0)->id = "changed";
    EXPECT_EQ(describe(*list.Item(2)), expected(2));
    list.Item(1)->binding_name->Item(0)->id = idOf(1, 0);
    OrbStream out;
    list.writeMe(out, 0);
    EXPECT_EQ(out.bytes(), wire);
}

TEST(DecodedList, KeptPartsOutliveTheListTheStreamAndTheRest) {
    // Positions at the start, inside and at the ends of chunks.
    const int kept[] = {0, 3, 5, 63, 64, 255, 256, 257, kBindings - 1};
    std::vector<std::shared_ptr<c_NmBinding>> bindings;
    std::vector<std::shared_ptr<c_NmNameComponentSeq>> names;
    std::vector<std::shared_ptr<c_NmNameComponent>> components;
    {
        auto in = std::make_unique<OrbStream>(reader(listWire(kBindings)));
        auto list = std::make_unique<c_NmBindingSeq>();
        list->readMe(*in, 0);
        for (const int i : kept) {
            bindings.push_back(list->Item(i));
            // From another binding than the one kept whole.
            const auto other = list->Item((i + 1) % kBindings);
            names.push_back(other->binding_name);
            components.push_back(componentsOf(i) > 0 ? list->Item(i)->binding_name->Item(0)
                                                     : nullptr);
        }
        // The list drops its elements first, then goes with the stream.
        list->Length(0);
        list.reset();
        in.reset();
    }
    for (size_t k = 0; k < std::size(kept); ++k) {
        const int i = kept[k];
        SCOPED_TRACE(i);
        const int next = (i + 1) % kBindings;
        EXPECT_EQ(describe(*bindings[k]), expected(i));
        EXPECT_EQ(names[k]->Length(), componentsOf(next));
        if (componentsOf(next) > 0) {
            EXPECT_EQ(names[k]->Item(0)->id, idOf(next, 0));
        }
        if (components[k]) {
            EXPECT_EQ(components[k]->id, idOf(i, 0));
        }
    }
    // Dropping the bindings leaves the separately kept components whole.
    bindings.clear();
    names.clear();
    for (size_t k = 0; k < std::size(kept); ++k) {
        if (components[k]) {
            EXPECT_EQ(components[k]->id, idOf(kept[k], 0));
        }
    }
}

TEST(DecodedList, ReadingAgainReplacesTheContentAndLeavesKeptElementsAlone) {
    c_NmBindingSeq list;
    OrbStream first = reader(listWire(kBindings));
    list.readMe(first, 0);
    const auto oldBinding = list.Item(10);
    const auto oldComponent = list.Item(12)->binding_name->Item(0);
    OrbStream second = reader(listWire(3, "new-"));
    list.readMe(second, 0);
    EXPECT_EQ(list.Length(), 3);
    EXPECT_EQ(list.Capacity(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(describe(*list.Item(i)), expected(i, "new-"));
    EXPECT_EQ(describe(*oldBinding), expected(10));
    EXPECT_EQ(oldComponent->id, idOf(12, 0));

    // A binding read twice gets a new name each time; the old one stays.
    c_NmBinding binding;
    OrbStream twice = reader(join({listWire(1, "x-"), listWire(1, "y-")}));
    (void)twice.readULong();
    binding.readMe(twice);
    const auto firstName = binding.binding_name;
    (void)twice.readULong();
    binding.readMe(twice);
    EXPECT_EQ(firstName->Item(0)->id, "x-" + idOf(0, 0));
    EXPECT_EQ(binding.binding_name->Item(0)->id, "y-" + idOf(0, 0));
}

TEST(DecodedList, RestOfNameOutlivesItsException) {
    OrbStream body;
    body.writeULong(0);  // why
    body.writeULong(2);
    for (const char* id : {"a", "b"}) {
        body.writeString(id);
        body.writeString("k");
    }
    std::shared_ptr<c_NmNameComponent> second;
    std::shared_ptr<c_NmNameComponentSeq> rest;
    {
        std::optional<c_NmNotFoundEx> ex(std::in_place);
        OrbStream in = reader(body.bytes());
        ex->readMe(in);
        second = ex->rest_of_name->Item(1);
        rest = ex->rest_of_name;
        ex.reset();
    }
    rest.reset();
    EXPECT_EQ(second->id, "b");
    EXPECT_EQ(second->kind, "k");
}

}  // namespace
