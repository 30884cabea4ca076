// One root context proxy of omniNames shared by many threads: each thread
// resolves a name of its own and must get its own object back.
#include "tests/naming_interop/naming_interop_support.hpp"

#include "orb/api/orb_object_ref.hpp"

#include <atomic>
#include <barrier>
#include <thread>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::test;

namespace quorvel::test::naming_interop {
namespace {

class ConcurrentProxyInterop : public NamingInteropTest {};

TEST_F(ConcurrentProxyInterop, EachThreadResolvesItsOwnObjectThroughOneProxy) {
    constexpr int kMostThreads = 64;
    const auto rootContext = root();
    ASSERT_NE(rootContext, nullptr);
    // A context of its own per thread: their object keys tell them apart.
    std::vector<std::string> keys;
    for (int t = 0; t < kMostThreads; ++t) {
        const auto name = makeName({{"concurrent-" + std::to_string(t)}});
        const auto context = rootContext->bindNewContext(name);
        ASSERT_NE(context, nullptr);
        keys.push_back(context->getObjRef()->corbalocKey());
    }
    struct Shape {
        int threads;
        int calls;
    };
    for (const Shape shape : {Shape{2, 1000}, Shape{8, 500}, Shape{64, 50}}) {
        SCOPED_TRACE(std::to_string(shape.threads) + " threads");
        std::atomic<int> wrong{0};
        std::atomic<int> failed{0};
        std::barrier start(shape.threads);
        std::vector<std::thread> threads;
        for (int t = 0; t < shape.threads; ++t) {
            threads.emplace_back([&, t] {
                const auto name = makeName({{"concurrent-" + std::to_string(t)}});
                start.arrive_and_wait();
                for (int i = 0; i < shape.calls; ++i) {
                    try {
                        const auto object = rootContext->resolve(name);
                        if (!object || object->getObjRef()->corbalocKey() != keys[t]) ++wrong;
                    } catch (const OrbError&) {
                        ++failed;
                    }
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
        EXPECT_EQ(wrong.load(), 0);
        EXPECT_EQ(failed.load(), 0);
    }
}

}  // namespace
}  // namespace quorvel::test::naming_interop
