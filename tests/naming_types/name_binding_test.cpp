// Name components, Names and bindings on the wire: the CDR bytes, the
// binding's edge cases and the labels an error collects on its way out of a
// binding list.
#include "tests/naming_types/failure.hpp"
#include "tests/support/byte_helpers.hpp"

#include "naming/types/nm_binding.hpp"
#include "naming/types/nm_binding_seq.hpp"
#include "naming/types/nm_name_component.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "naming/types/nm_string_name.hpp"
#include "orb/cdr/orb_stream.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::test;

namespace {

OrbStream reader(Bytes bytes) { return OrbStream(std::move(bytes), kHostLittle, 0); }

std::shared_ptr<c_NmNameComponent> component(const std::string& id, const std::string& kind) {
    auto c = std::make_shared<c_NmNameComponent>();
    c->id = id;
    c->kind = kind;
    return c;
}

TEST(NameComponent, TypeIdAndLabels) {
    c_NmNameComponent c;
    EXPECT_EQ(c.getTypeId(), "IDL:omg.org/CosNaming/NameComponent:1.0");
    EXPECT_TRUE(c.id.empty() && c.kind.empty());
    OrbStream empty = reader({});
    expectFailure([&] { c.readMe(empty); }, kMarshal, "NameComponent.read");
    c.id = "\xE4\xB8\xAD";  // U+4E2D, outside ISO-8859-1, the stream's code set
    OrbStream refused;
    expectFailure([&] { c.writeMe(refused); },
                  systemExceptionNumber(SystemExceptionKind::DATA_CONVERSION),
                  "NameComponent.write");
    EXPECT_TRUE(refused.bytes().empty());
}

TEST(Name, TwoComponentsOnTheWire) {
    const std::shared_ptr<c_NmNameComponentSeq> name = nameOf({{"a", "k"}, {"bc", ""}});
    OrbStream out;
    name->writeMe(out, 0);
    // Each text is followed by its zero octet and the padding to 4.
    const Bytes pad2(2, 0), pad3(3, 0);
    EXPECT_EQ(out.bytes(),
              join({hostUInt32(2), hostUInt32(2), bytesOf("a"), pad3, hostUInt32(2), bytesOf("k"),
                    pad3, hostUInt32(3), bytesOf("bc"), pad2, hostUInt32(1), Bytes{0}}));
}

TEST(Binding, EdgeCases) {
    c_NmBinding binding;
    EXPECT_EQ(binding.getTypeId(), "IDL:omg.org/CosNaming/Binding:1.0");
    EXPECT_EQ(binding.binding_type, 0);
    // No name to write: refused before anything goes out.
    OrbStream nothing;
    expectFailure([&] { binding.writeMe(nothing); }, kBadParam, "Binding.write");
    EXPECT_TRUE(nothing.bytes().empty());

    // An empty name, then type 1.
    OrbStream first = reader(join({hostUInt32(0), hostUInt32(1)}));
    binding.readMe(first);
    ASSERT_NE(binding.binding_name, nullptr);
    EXPECT_EQ(binding.binding_name->Length(), 0);
    EXPECT_EQ(binding.binding_type, 1);
    const auto former = binding.binding_name;

    // A type outside the standard's two is kept and written back.
    OrbStream body;
    body.writeULong(1);
    component("c", "k")->writeMe(body);
    body.writeULong(7);
    OrbStream second = reader(body.bytes());
    binding.readMe(second);
    EXPECT_EQ(binding.binding_type, 7);
    EXPECT_NE(binding.binding_name, former) << "a read replaces the name";
    EXPECT_EQ(former->Length(), 0);

    // Writing sets the name's bound to 0.
    OrbStream bounded = reader(hostUInt32(0));
    binding.binding_name->readMe(bounded, 5);
    binding.binding_name->Length(1);
    binding.binding_name->Item(0, component("c", "k"));
    OrbStream out;
    binding.writeMe(out);
    EXPECT_EQ(binding.binding_name->Boundary(), 0);
    EXPECT_EQ(out.bytes(), body.bytes());
}

TEST(BindingList, FailureInsideTheThirdComponentPassesEveryLabel) {
    OrbStream body;
    body.writeULong(1);  // bindings
    body.writeULong(3);  // components of the first name
    component("a", "")->writeMe(body);
    component("b", "")->writeMe(body);
    body.writeString("c");  // the third component ends before its kind
    c_NmBindingSeq list;
    OrbStream in = reader(body.bytes());
    expectFailure([&] { list.readMe(in, 0); }, kMarshal,
                  "NmBindingSeq.read: Binding.read: NmNameComponentSeq.read: NameComponent.read");

    // The binding keeps the partly read name and its earlier type.
    ASSERT_EQ(list.Length(), 1);
    const auto binding = list.Item(0);
    ASSERT_TRUE(binding && binding->binding_name);
    ASSERT_EQ(binding->binding_name->Length(), 3);
    EXPECT_EQ(binding->binding_name->Item(2)->id, "c");
    EXPECT_EQ(binding->binding_type, 0);
}

}  // namespace
