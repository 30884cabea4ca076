// list and the binding iterator against a real omniNames: what does not fit
// into the list comes through the iterator, and a list of 10,000 bindings
// (fragmented in GIOP 1.1 and 1.2, one large message in 1.0) decodes whole.
#include "tests/naming_interop/naming_interop_support.hpp"

#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_system_exception.hpp"

#include <algorithm>
#include <chrono>
#include <set>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::test;

namespace quorvel::test::naming_interop {
namespace {

using Contents = std::map<std::string, int32_t>;

class NamingListInterop : public NamingInteropTest {};

TEST_F(NamingListInterop, TheIteratorDeliversWhatTheListLeftOut) {
    auto parent = root()->bindNewContext(makeName({{"iterated"}}));
    ASSERT_NE(parent, nullptr);
    Contents expected;
    for (int i = 0; i < 4; ++i) {
        const std::string id = "ctx-" + std::to_string(i);
        ASSERT_NE(parent->bindNewContext(makeName({{id}})), nullptr);
        expected[id + "|"] = 1;
    }
    for (int i = 0; i < 5; ++i) {
        const std::string id = "obj-" + std::to_string(i);
        parent->bind(makeName({{id, "k"}}), anObject());
        expected[id + "|k"] = 0;
    }
    const int32_t total = static_cast<int32_t>(expected.size());

    for (const int32_t howMany : {0, 1, 4, total, 100}) {
        SCOPED_TRACE("how_many " + std::to_string(howMany));
        std::shared_ptr<c_NmBindingSeq> bl;
        std::shared_ptr<c_NmBindingIterator> bi;
        parent->list(howMany, bl, bi);
        ASSERT_NE(bl, nullptr);
        EXPECT_EQ(bl->Length(), std::min(howMany, total));
        Contents seen;
        std::map<std::string, int> times;
        collect(*bl, seen, times);
        if (howMany >= total) {
            EXPECT_EQ(bi, nullptr) << "no iterator when everything fit";
        } else {
            ASSERT_NE(bi, nullptr);
            EXPECT_EQ(bi->getId(), "IDL:omg.org/CosNaming/BindingIterator:1.0");
            std::shared_ptr<c_NmBinding> one;
            ASSERT_TRUE(bi->nextOne(one));
            ASSERT_NE(one, nullptr);
            c_NmBindingSeq single;
            single.Length(1);
            single.Item(0, one);
            collect(single, seen, times);

            bool more = true;
            for (int round = 0; more && round < 2 * total; ++round) {
                std::shared_ptr<c_NmBindingSeq> batch;
                more = bi->nextN(2, batch);
                ASSERT_NE(batch, nullptr);
                EXPECT_LE(batch->Length(), 2);
                EXPECT_EQ(more, batch->Length() > 0);
                collect(*batch, seen, times);
            }
            EXPECT_FALSE(more) << "the iterator did not run dry";
            EXPECT_FALSE(bi->nextOne(one)) << "a drained iterator gave a binding";

            bi->destroy();
            const auto gone = errorOf([&] { bi->nextOne(one); });
            ASSERT_TRUE(gone) << "a destroyed iterator still answers";
            EXPECT_EQ(gone->kind(), SystemExceptionKind::OBJECT_NOT_EXIST);
            EXPECT_EQ(gone->source().rfind("nextOne", 0), 0u) << gone->source();
        }
        EXPECT_EQ(seen, expected);
        for (const auto& [name, count] : times) {
            EXPECT_EQ(count, 1) << name;
        }
    }
}

TEST_F(NamingListInterop, TenThousandBindingsDecodeFromOneList) {
    constexpr int32_t kBindings = 10000;
    auto big = root()->bindNewContext(makeName({{"ten-thousand"}}));
    ASSERT_NE(big, nullptr);
    const auto object = anObject();
    // Each bind waits at most the call deadline; the whole loop gives up
    // after two minutes rather than hang the suite.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    for (int32_t i = 0; i < kBindings; ++i) {
        big->bind(makeName({{"entry-" + std::to_string(i), "k"}}), object);
        if (i % 1000 == 0) {
            ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "stopped at binding " << i;
        }
    }

    // The same context through a corbaloc URL of each GIOP version.
    const auto ref = big->getObjRef();
    const std::string address = ref->corbalocAddress();
    const std::string hostAndKey = address.substr(address.find('@') + 1) + "/" + ref->corbalocKey();
    struct Case {
        std::string version;
        int32_t howMany;
    };
    for (const Case& c : {Case{"1.0", kBindings}, Case{"1.1", kBindings}, Case{"1.2", kBindings},
                          Case{"1.2", 2 * kBindings}}) {
        SCOPED_TRACE(c.version + " how_many " + std::to_string(c.howMany));
        auto context =
            m_NmContext::narrow(core_->stringToObject("corbaloc::" + c.version + "@" + hostAndKey));
        ASSERT_NE(context, nullptr);
        std::shared_ptr<c_NmBindingSeq> bl;
        std::shared_ptr<c_NmBindingIterator> bi;
        context->list(c.howMany, bl, bi);
        ASSERT_NE(bl, nullptr);
        ASSERT_EQ(bl->Length(), kBindings);

        std::set<std::string> names;
        int32_t objects = 0;
        for (int32_t i = 0; i < kBindings; ++i) {
            const auto binding = bl->Item(i);
            ASSERT_NE(binding, nullptr) << i;
            const auto components = componentsOf(binding->binding_name);
            ASSERT_EQ(components.size(), 1u) << i;
            names.insert(components[0]);
            objects += binding->binding_type == 0 ? 1 : 0;
        }
        EXPECT_EQ(objects, kBindings);
        int32_t missing = 0;
        for (int32_t i = 0; i < kBindings; ++i) {
            missing += names.count("entry-" + std::to_string(i) + "|k") == 0 ? 1 : 0;
        }
        EXPECT_EQ(missing, 0);
        EXPECT_EQ(names.size(), static_cast<size_t>(kBindings)) << "names not distinct";
        if (bi) {
            std::shared_ptr<c_NmBinding> rest;
            EXPECT_FALSE(bi->nextOne(rest)) << "the iterator holds more";
            bi->destroy();
        }
    }
}

}  // namespace
}  // namespace quorvel::test::naming_interop
