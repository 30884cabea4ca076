// The rules that Name, string sequence and BindingList share: storage
// growth, bounds, index checks, array copies and the count on the wire, run
// over each of the three classes with its own labels.
#include "tests/naming_types/failure.hpp"
#include "tests/support/byte_helpers.hpp"

#include "naming/types/nm_binding.hpp"
#include "naming/types/nm_binding_seq.hpp"
#include "naming/types/nm_name_component.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "naming/types/nm_string_seq.hpp"
#include "orb/cdr/orb_stream.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::test;

namespace {

struct Labels {
    const char *length, *itemGet, *itemSet, *read, *write;
    // Source when the stream ends in the last octet of an element.
    const char* cutElement;
};

// Per class: its labels, the least octets of one element on the wire, a
// distinct element i, the wire form of element i, and a tag naming an
// element ("" for an empty slot).
template <class Seq>
struct SeqCase;

template <>
struct SeqCase<c_NmNameComponentSeq> {
    static constexpr Labels labels{
        "NmNameComponentSeq.Length.Let", "NmNameComponentSeq.Item.Get",
        "NmNameComponentSeq.Item.Set",   "NmNameComponentSeq.read",
        "NmNameComponentSeq.write",      "NmNameComponentSeq.read: NameComponent.read"};
    static constexpr int32_t minOctets = 10;
    static std::shared_ptr<c_NmNameComponent> make(int i) {
        auto c = std::make_shared<c_NmNameComponent>();
        c->id = "c" + std::to_string(i);
        c->kind = "k";
        return c;
    }
    static void wire(OrbStream& out, int i) {
        out.writeString("c" + std::to_string(i));
        out.writeString("k");
    }
    static std::string tag(const std::shared_ptr<c_NmNameComponent>& e) { return e ? e->id : ""; }
    static std::string cutTag(int i) { return "c" + std::to_string(i); }  // id read, kind not
};

template <>
struct SeqCase<c_StringSeq> {
    static constexpr Labels labels{"StringSeq.Length.Let", "StringSeq.Item.Get",
                                   "StringSeq.Item.Let",   "StringSeq.read",
                                   "StringSeq.write",      "StringSeq.read"};
    static constexpr int32_t minOctets = 5;
    static std::string make(int i) { return "s" + std::to_string(i); }
    static void wire(OrbStream& out, int i) { out.writeString(make(i)); }
    static std::string tag(const std::string& e) { return e; }
    static std::string cutTag(int) { return ""; }
};

template <>
struct SeqCase<c_NmBindingSeq> {
    static constexpr Labels labels{"NmBindingSeq.Length.Let", "NmBindingSeq.Item.Get",
                                   "NmBindingSeq.Item.Set",   "NmBindingSeq.read",
                                   "NmBindingSeq.write",      "NmBindingSeq.read: Binding.read"};
    static constexpr int32_t minOctets = 8;
    static std::shared_ptr<c_NmBinding> make(int i) {
        auto b = std::make_shared<c_NmBinding>();
        b->binding_name = std::make_shared<c_NmNameComponentSeq>();
        b->binding_name->Length(1);
        b->binding_name->Item(0, SeqCase<c_NmNameComponentSeq>::make(i));
        b->binding_name->Item(0)->kind = "";
        b->binding_type = i;
        return b;
    }
    static void wire(OrbStream& out, int i) {
        out.writeULong(1);
        out.writeString("c" + std::to_string(i));
        out.writeString("");
        out.writeULong(i);
    }
    static std::string tag(const std::shared_ptr<c_NmBinding>& e) {
        return e ? e->binding_name->Item(0)->id + "/" + std::to_string(e->binding_type) : "";
    }
    static std::string cutTag(int i) { return "c" + std::to_string(i) + "/0"; }  // type not read
};

template <class Seq>
class SequenceTest : public ::testing::Test {
protected:
    using Case = SeqCase<Seq>;
    using Element = typename Seq::Element;
    static constexpr bool kObjects = !std::is_same_v<Element, std::string>;
    static constexpr const Labels& labels = Case::labels;

    // The count, then elements 0..n-1.
    static Bytes wireOf(uint32_t count, int n) {
        OrbStream out;
        out.writeUInt32(count);
        for (int i = 0; i < n; ++i) Case::wire(out, i);
        return out.bytes();
    }
    static OrbStream reader(Bytes bytes) { return OrbStream(std::move(bytes), kHostLittle, 0); }
    // Length n, slot i holding element first + i.
    static std::vector<Element> fill(Seq& seq, int n, int first = 0) {
        std::vector<Element> stored;
        seq.Length(n);
        for (int i = 0; i < n; ++i) {
            stored.push_back(Case::make(first + i));
            seq.Item(i, stored.back());
        }
        return stored;
    }
    // The tag of every slot up to the capacity.
    static std::vector<std::string> tags(const Seq& seq) {
        std::vector<std::string> all;
        for (int32_t i = 0; i < seq.Capacity(); ++i) all.push_back(Case::tag(seq.Item(i)));
        return all;
    }
    static std::vector<std::string> tagsOf(int n, int first = 0, int size = 0) {
        std::vector<std::string> all;
        for (int i = 0; i < n; ++i) all.push_back(Case::tag(Case::make(first + i)));
        all.resize(static_cast<size_t>(std::max(n, size)));
        return all;
    }
};

using SequenceTypes = ::testing::Types<c_NmNameComponentSeq, c_StringSeq, c_NmBindingSeq>;
TYPED_TEST_SUITE(SequenceTest, SequenceTypes);

TYPED_TEST(SequenceTest, StorageGrowsByHalfAndAtLeastToTheRequest) {
    using T = TestFixture;
    struct Step {
        int32_t first, next, capacity;
    };
    // One slot is held inline; the rows from 1 cross to and from it.
    const Step steps[] = {{1, 2, 2}, {1, 1, 1},    {1, 7, 7},   {2, 1, 2},  {3, 4, 4},
                          {4, 5, 6}, {10, 11, 15}, {6, 20, 20}, {20, 2, 20}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.first) + " -> " + std::to_string(s.next));
        TypeParam seq;
        seq.Length(s.first);
        EXPECT_EQ(T::tags(seq), T::tagsOf(0, 0, s.first)) << "new slots are empty";
        T::fill(seq, s.first);
        seq.Length(s.next);
        EXPECT_EQ(seq.Length(), s.next);
        EXPECT_EQ(seq.Capacity(), s.capacity);
        EXPECT_EQ(T::tags(seq), T::tagsOf(s.first, 0, s.capacity));
    }
}

TYPED_TEST(SequenceTest, StorageStaysWhenTheLengthFallsAndGoesOnlyAtZero) {
    using T = TestFixture;
    TypeParam seq;
    const auto stored = T::fill(seq, 5);
    seq.Length(2);
    EXPECT_EQ(seq.Capacity(), 5);
    // Spare slots answer, with the stored objects themselves.
    EXPECT_TRUE(seq.Item(3) == stored[3] && seq.Item(4) == stored[4]);
    expectFailure([&] { (void)seq.Item(5); }, OrbErrorNumber::kRangeError, T::labels.itemGet);
    seq.Length(5);
    EXPECT_EQ(T::tags(seq), T::tagsOf(5));
    for (int32_t newLen : {0, -1}) {
        SCOPED_TRACE(newLen);
        seq.Item(0, stored[0]);
        seq.Length(newLen);
        EXPECT_EQ(seq.Length(), 0);
        EXPECT_EQ(seq.Capacity(), 0);
        if constexpr (T::kObjects) {
            EXPECT_EQ(stored[0].use_count(), 1) << "still held";
        }
        seq.Length(2);
        EXPECT_EQ(T::tags(seq), T::tagsOf(0, 0, 2));
    }
}

TYPED_TEST(SequenceTest, CopiesShareElementsAndMovesEmptyTheSource) {
    using T = TestFixture;
    // Empty, the inline slot, an array with spare slots.
    struct Case {
        int32_t length, capacity;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        TypeParam seq;
        OrbStream in = T::reader(T::wireOf(0, 0));
        seq.readMe(in, 9);
        T::fill(seq, c.capacity);
        seq.Length(c.length);
        const std::vector<std::string> content = T::tags(seq);
        TypeParam copy(seq);
        EXPECT_EQ(copy.Length(), c.length);
        EXPECT_EQ(copy.Boundary(), 9);
        EXPECT_EQ(T::tags(copy), content);
        if (c.capacity > 0) {
            if constexpr (T::kObjects) {
                EXPECT_EQ(copy.Item(0), seq.Item(0)) << "a copy shares the elements";
            }
            copy.Item(0, T::Case::make(50));
            EXPECT_EQ(T::tags(seq), content) << "but not the slots";
        }
        TypeParam moved(std::move(copy));
        EXPECT_EQ(moved.Capacity(), c.capacity);
        EXPECT_EQ(copy.Length(), 0);
        EXPECT_EQ(copy.Capacity(), 0);
        copy = seq;
        EXPECT_EQ(T::tags(copy), content);
        TypeParam& self = copy;
        copy = self;
        EXPECT_EQ(T::tags(copy), content);
        moved = std::move(copy);
        EXPECT_EQ(T::tags(moved), content);
        copy.Length(2);  // a moved-from sequence is usable
        EXPECT_EQ(T::tags(copy), T::tagsOf(0, 0, 2));
    }
}

TYPED_TEST(SequenceTest, LengthPastTheBoundFailsAndChangesNothing) {
    using T = TestFixture;
    TypeParam seq;
    OrbStream in = T::reader(T::wireOf(2, 2));
    seq.readMe(in, 3);
    ASSERT_EQ(seq.Boundary(), 3);
    expectFailure([&] { seq.Length(4); }, kBadParam, T::labels.length, "4 > 3");
    const std::vector<typename T::Element> four(4, T::Case::make(9));
    expectFailure([&] { seq.setItems(four, 4); }, kBadParam,
                  std::string("setItems: ") + T::labels.length, "4 > 3");
    EXPECT_EQ(seq.Length(), 2);
    EXPECT_EQ(T::tags(seq), T::tagsOf(2));
    seq.Length(3);
    EXPECT_EQ(seq.Length(), 3);

    // Growth stops at the bound: capacity 6, bound 8, 7 asked.
    TypeParam bounded;
    OrbStream six = T::reader(T::wireOf(6, 6));
    bounded.readMe(six, 8);
    bounded.Length(7);
    EXPECT_EQ(bounded.Capacity(), 8);
    expectFailure([&] { bounded.Length(9); }, kBadParam, T::labels.length, "9 > 8");
}

TYPED_TEST(SequenceTest, ReadOrWritePastTheBoundMovesNothing) {
    using T = TestFixture;
    TypeParam seq;
    T::fill(seq, 2, 100);
    OrbStream in = T::reader(T::wireOf(5, 5));
    expectFailure([&] { seq.readMe(in, 3); }, kMarshal, T::labels.read, "5 > 3");
    EXPECT_EQ(seq.Boundary(), 3);
    EXPECT_EQ(in.position(), 4u);
    EXPECT_EQ(T::tags(seq), T::tagsOf(2, 100));

    T::fill(seq, 3);
    OrbStream out;
    expectFailure([&] { seq.writeMe(out, 2); }, kMarshal, T::labels.write, "3 > 2");
    EXPECT_TRUE(out.bytes().empty());
    EXPECT_EQ(seq.Boundary(), 2);
    for (int32_t maxLen : {3, 0}) {
        OrbStream ok;
        seq.writeMe(ok, maxLen);
        EXPECT_EQ(seq.Boundary(), maxLen);
        EXPECT_EQ(ok.bytes(), T::wireOf(3, 3));
    }
}

TYPED_TEST(SequenceTest, ReadBuildsStorageOfExactlyTheCount) {
    using T = TestFixture;
    struct Case {
        uint32_t count;
        int length;
    };
    const Case cases[] = {{2, 2}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        TypeParam seq;
        const auto old = T::fill(seq, 10, 100);
        const Bytes body = T::wireOf(c.count, c.length);
        OrbStream in = T::reader(join({body, Bytes(16, 0xEE)}));
        seq.readMe(in, 0);
        EXPECT_EQ(seq.Length(), c.length);
        EXPECT_EQ(T::tags(seq), T::tagsOf(c.length)) << "capacity is the count";
        EXPECT_EQ(in.position(), body.size()) << "read past the sequence";
        if constexpr (T::kObjects) {
            EXPECT_EQ(old[0].use_count(), 1) << "old element held";
        }
    }
}

TYPED_TEST(SequenceTest, CountThatTheStreamCannotHoldIsRefused) {
    using T = TestFixture;
    const int32_t each = T::Case::minOctets;
    struct Case {
        uint32_t count;
        int32_t octetsAfter;
        bool refused;
    };
    // Counts are unsigned on the wire: those with the top bit set are
    // refused as well, never read as an empty sequence.
    const Case cases[] = {{0x7FFFFFFFu, 64, true},
                          {0x80000000u, 64, true},
                          {0xFFFFFFFFu, 64, true},
                          {3, 3 * each - 1, true},
                          {3, 3 * each, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " with " + std::to_string(c.octetsAfter));
        TypeParam seq;
        T::fill(seq, 2, 100);
        OrbStream in = T::reader(join({T::wireOf(c.count, 0), Bytes(size_t(c.octetsAfter), 0)}));
        if (c.refused) {
            expectFailure([&] { seq.readMe(in, 0); }, kMarshal, T::labels.read);
            EXPECT_EQ(T::tags(seq), T::tagsOf(2, 100));
            EXPECT_EQ(in.position(), 4u);
        } else {
            // Zero octets may or may not make whole elements; the count was taken.
            (void)errorOf<OrbError>([&] { seq.readMe(in, 0); });
            EXPECT_EQ(seq.Length(), 3);
            EXPECT_EQ(seq.Capacity(), 3);
        }
    }
}

TYPED_TEST(SequenceTest, StreamEndingInsideAnElementKeepsWhatWasRead) {
    using T = TestFixture;
    Bytes bytes = T::wireOf(3, 3);
    bytes.pop_back();
    OrbStream in = T::reader(bytes);
    TypeParam seq;
    expectFailure([&] { seq.readMe(in, 0); }, kMarshal, T::labels.cutElement);
    EXPECT_EQ(seq.Length(), 3);
    std::vector<std::string> expected = T::tagsOf(2);
    expected.push_back(T::Case::cutTag(2));
    EXPECT_EQ(T::tags(seq), expected);
}

TYPED_TEST(SequenceTest, IndexOutOfRangeIsARangeErrorUnderTheMemberLabel) {
    using T = TestFixture;
    const auto x = T::Case::make(7);
    TypeParam empty, two, target;
    T::fill(two, 2);
    std::vector<typename T::Element> one(1);
    const std::vector<typename T::Element> source{x};
    struct Case {
        const char* label;
        std::function<void()> run;
    };
    const Case cases[] = {
        {T::labels.itemGet, [&] { (void)empty.Item(0); }},
        {T::labels.itemGet, [&] { (void)two.Item(-1); }},
        {T::labels.itemGet, [&] { (void)two.Item(2); }},
        {T::labels.itemSet, [&] { two.Item(-1, x); }},
        {T::labels.itemSet, [&] { two.Item(2, x); }},
        // Arrays too short: what fits is copied, then the copy fails.
        {"getItems", [&] { (void)two.getItems(one); }},
        {"setItems", [&] { target.setItems(source, 2); }},
    };
    for (const Case& c : cases) expectFailure(c.run, OrbErrorNumber::kRangeError, c.label);
    EXPECT_EQ(T::tags(two), T::tagsOf(2));
    EXPECT_TRUE(one[0] == two.Item(0));
    EXPECT_EQ(target.Length(), 2);
    EXPECT_EQ(T::tags(target), (std::vector<std::string>{T::Case::tag(x), ""}));
}

TYPED_TEST(SequenceTest, ArrayCopiesFollowTheArrayBounds) {
    using T = TestFixture;
    const auto filler = T::Case::make(9);
    std::vector<typename T::Element> arr(3, filler);
    TypeParam seq;
    EXPECT_EQ(seq.getItems(arr), 0);
    EXPECT_TRUE(arr == std::vector<typename T::Element>(3, filler));
    const auto stored = T::fill(seq, 2);
    // Lower bound 1: element 0 goes to arr[1].
    EXPECT_EQ(seq.getItems(std::span(arr).subspan(1)), 2);
    EXPECT_TRUE(arr[0] == filler && arr[1] == stored[0] && arr[2] == stored[1]);
    const std::vector<typename T::Element> src{filler, T::Case::make(4), T::Case::make(5)};
    seq.setItems(std::span(src).subspan(1), 2);
    EXPECT_TRUE(seq.Item(0) == src[1] && seq.Item(1) == src[2]);
    seq.setItems({}, 0);
    EXPECT_EQ(seq.Length(), 0);
    EXPECT_EQ(seq.Capacity(), 0);
}

TYPED_TEST(SequenceTest, EmptySlotBelowTheLengthOnWrite) {
    using T = TestFixture;
    TypeParam seq;
    seq.Length(2);
    seq.Item(1, T::Case::make(1));
    OrbStream out;
    if constexpr (T::kObjects) {
        expectFailure([&] { seq.writeMe(out, 0); }, kBadParam, T::labels.write);
        EXPECT_TRUE(out.bytes().empty());
    } else {
        // An empty string slot goes out as the empty string.
        seq.writeMe(out, 0);
        OrbStream expected;
        expected.writeULong(2);
        expected.writeString("");
        expected.writeString("s1");
        EXPECT_EQ(out.bytes(), expected.bytes());
    }
}

}  // namespace
