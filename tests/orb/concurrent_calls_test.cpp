// Many threads calling through one ORB and one reference at once: each call
// gets its own reply, keeps its own deadline, and a slow peer holds up only
// the calls made to it.
#include "tests/support/deadline_slack.hpp"
#include "tests/support/expect_error.hpp"
#include "tests/support/scripted_giop_server.hpp"

#include "orb/api/orb_core.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_interfaces.hpp"
#include "orb/base/orb_system_exception.hpp"
#include "orb/invocation/orb_call.hpp"
#include "orb/invocation/orb_request.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace quorvel::orb;
using namespace quorvel::test;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kSlack = kDeadlineSlack;

std::shared_ptr<OrbCore> coreWith(std::chrono::milliseconds deadline) {
    OrbSettings settings;
    settings.deadline = deadline;
    return OrbCore::create(settings);
}

// The server's answer to "echo": the request's string with the server's tag.
ScriptedReply echoOf(const RecordedRequest& request, const std::string& tag = "") {
    OrbStream body = request.bodyStream();
    const std::string text = body.readString();
    return ScriptedReply::noException([text, tag](OrbStream& out) { out.writeString(tag + text); });
}

// One echo call; what came back, or the error.
std::string echo(OrbObjectRef& ref, const std::string& text) {
    auto request = ref.createRequest("echo", 0);
    request->argStream().writeString(text);
    request->invoke(true);
    return request->replyStream().readString();
}

// Runs body(thread index) on threads threads that start together.
void onThreads(int threads, const std::function<void(int)>& body) {
    std::barrier start(threads);
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([&, t] {
            start.arrive_and_wait();
            body(t);
        });
    }
    for (std::thread& thread : running) thread.join();
}

// Each thread sends texts of its own: a reply read by the wrong caller
// shows as a wrong text, not as a slow test.
TEST(ConcurrentCalls, EachCallGetsItsOwnReply) {
    struct Shape {
        int threads;
        int calls;
    };
    for (const Shape shape : {Shape{2, 1000}, Shape{8, 500}, Shape{64, 50}}) {
        SCOPED_TRACE(std::to_string(shape.threads) + " threads");
        ScriptedGiopServer server;
        server.setHandler([](const RecordedRequest& request) { return echoOf(request); });
        const auto ref = coreWith(5000ms)->stringToObject(server.corbaloc("k"))->getObjRef();
        std::atomic<int> wrong{0};
        std::atomic<int> failed{0};
        onThreads(shape.threads, [&](int t) {
            for (int i = 0; i < shape.calls; ++i) {
                const std::string mine = "t" + std::to_string(t) + "." + std::to_string(i);
                try {
                    if (echo(*ref, mine) != mine) ++wrong;
                } catch (const OrbError&) {
                    ++failed;
                }
            }
        });
        EXPECT_EQ(wrong.load(), 0);
        EXPECT_EQ(failed.load(), 0);
        EXPECT_LE(server.connectionCount(), int(kDefaultConnectionsPerEndpoint))
            << "the default bound per endpoint";
        EXPECT_EQ(server.requests().size(), size_t(shape.threads) * shape.calls);
    }
}

// Threads calling a silent endpoint end at their deadlines; meanwhile the
// threads calling another endpoint through the same ORB all finish.
TEST(ConcurrentCalls, ASilentPeerHoldsUpOnlyTheCallsMadeToIt) {
    ScriptedGiopServer silent;
    silent.setHandler([](const RecordedRequest&) { return ScriptedReply::silence(); });
    ScriptedGiopServer live;
    live.setHandler([](const RecordedRequest& request) { return echoOf(request); });
    const auto core = coreWith(1000ms);
    const auto silentRef = core->stringToObject(silent.corbaloc("k"))->getObjRef();
    const auto liveRef = core->stringToObject(live.corbaloc("k"))->getObjRef();

    std::mutex mutex;
    std::vector<Clock::duration> silentEnds;
    Clock::time_point liveDone{};
    std::atomic<int> liveWrong{0};
    const auto started = Clock::now();
    onThreads(8, [&](int t) {
        if (t < 4) {
            const auto error = errorOf([&] { echo(*silentRef, "x"); });
            std::lock_guard lock(mutex);
            EXPECT_TRUE(error && error->kind() == SystemExceptionKind::TIMEOUT);
            silentEnds.push_back(Clock::now() - started);
            return;
        }
        for (int i = 0; i < 200; ++i) {
            const std::string mine = std::to_string(t) + "/" + std::to_string(i);
            if (echo(*liveRef, mine) != mine) ++liveWrong;
        }
        std::lock_guard lock(mutex);
        liveDone = std::max(liveDone, Clock::now());
    });
    EXPECT_EQ(liveWrong.load(), 0);
    EXPECT_LT(liveDone - started, 1000ms) << "the live calls waited for the silent ones";
    ASSERT_EQ(silentEnds.size(), 4u);
    for (const Clock::duration end : silentEnds) {
        EXPECT_GE(end, 1000ms);
        EXPECT_LT(end, 1000ms + kSlack) << "a silent call overran its deadline";
    }
}

// The bound reached: callers wait for a connection under their own
// deadlines, and those whose deadline passes first end with TIMEOUT then.
TEST(ConcurrentCalls, CallersBeyondTheBoundWaitUnderTheirOwnDeadline) {
    ScriptedGiopServer server;
    server.setHandler(
        [](const RecordedRequest& request) { return echoOf(request).delayed(300ms); });
    const auto core = coreWith(5000ms);
    core->setOption(OrbCoreOption::kConnectionsPerEndpointBase + 2);
    const auto ref = core->stringToObject(server.corbaloc("k"))->getObjRef();
    struct Outcome {
        bool ok = false;
        std::optional<SystemExceptionKind> error;
        Clock::duration took{};
    };
    std::vector<Outcome> outcomes(6);
    onThreads(6, [&](int t) {
        // Two callers get the connections; the others wait. Those with a
        // deadline shorter than one reply give up while waiting.
        const auto own = t % 2 == 0 ? 450ms : 5000ms;
        const auto started = Clock::now();
        try {
            const OrbCall call(own);
            outcomes[t].ok = echo(*ref, std::to_string(t)) == std::to_string(t);
        } catch (const OrbSystemException& error) {
            outcomes[t].error = error.kind();
        }
        outcomes[t].took = Clock::now() - started;
    });
    int timedOut = 0;
    for (size_t t = 0; t < outcomes.size(); ++t) {
        SCOPED_TRACE(t);
        const auto own = t % 2 == 0 ? 450ms : 5000ms;
        EXPECT_LT(outcomes[t].took, own + kSlack);
        if (outcomes[t].error) {
            // TRANSIENT when the deadline came while it connected, in the
            // place of a connection that a timed-out caller closed.
            EXPECT_TRUE(*outcomes[t].error == SystemExceptionKind::TIMEOUT ||
                        *outcomes[t].error == SystemExceptionKind::TRANSIENT);
            EXPECT_EQ(own, 450ms) << "a patient caller gave up";
            ++timedOut;
        } else {
            EXPECT_TRUE(outcomes[t].ok);
        }
    }
    EXPECT_GE(timedOut, 1) << "with two connections of 300 ms, someone waited past 450 ms";
    // Two at a time; a caller whose reply came too late closed its own, so
    // that its reply cannot reach the next caller.
    EXPECT_LE(server.connectionCount(), 2 + timedOut);
}

// Peers that drop connections while 8 threads call: every call gets its
// own reply or a transport error, never another call's reply, and calls
// after the trouble succeed.
TEST(ConcurrentCalls, PeersThatDropConnectionsUnderLoad) {
    struct Case {
        const char* name;
        std::function<ScriptedReply(const RecordedRequest&)> answer;
        bool restart;  // the server closes every connection part-way
        bool allSucceed;
    };
    const Case cases[] = {
        {"closes after every reply", [](const RecordedRequest& r) { return echoOf(r).thenClose(); },
         false, true},
        {"restarted while called", [](const RecordedRequest& r) { return echoOf(r); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedGiopServer server;
        server.setHandler(c.answer);
        const auto ref = coreWith(3000ms)->stringToObject(server.corbaloc("k"))->getObjRef();
        std::atomic<int> wrong{0};
        std::atomic<int> otherErrors{0};
        std::atomic<int> lastRoundFailed{0};
        std::atomic<bool> stop{false};
        std::thread restarter;
        if (c.restart) {
            restarter = std::thread([&] {
                for (int i = 0; i < 20 && !stop; ++i) {
                    std::this_thread::sleep_for(5ms);
                    server.closeConnections();
                }
            });
        }
        onThreads(8, [&](int t) {
            for (int i = 0; i < 100; ++i) {
                const std::string mine = std::to_string(t) + ":" + std::to_string(i);
                try {
                    if (echo(*ref, mine) != mine) ++wrong;
                } catch (const OrbSystemException& error) {
                    if (c.allSucceed || error.kind() != SystemExceptionKind::COMM_FAILURE) {
                        ADD_FAILURE() << error.what();
                        ++otherErrors;
                    }
                }
            }
        });
        stop = true;
        if (restarter.joinable()) restarter.join();
        onThreads(8, [&](int t) {
            if (echo(*ref, "after" + std::to_string(t)) != "after" + std::to_string(t)) {
                ++lastRoundFailed;
            }
        });
        EXPECT_EQ(wrong.load(), 0);
        EXPECT_EQ(otherErrors.load(), 0);
        EXPECT_EQ(lastRoundFailed.load(), 0);
    }
}

// A LOCATION_FORWARD seen by one thread sends the others there too; every
// call ends at the new target with its own reply.
TEST(ConcurrentCalls, AForwardedReferenceWhileOthersUseIt) {
    ScriptedGiopServer target;
    target.setHandler([](const RecordedRequest& request) { return echoOf(request, "B:"); });
    const auto core = coreWith(3000ms);
    const std::string forwardIor =
        core->stringToObject(target.corbaloc("k"))->getObjRef()->toString();
    ScriptedGiopServer first;
    std::atomic<int> forwardsSent{0};
    first.setHandler([&](const RecordedRequest& request) {
        ++forwardsSent;
        (void)request;
        return ScriptedReply::locationForward(forwardIor);
    });
    const auto ref = core->stringToObject(first.corbaloc("k"))->getObjRef();
    std::atomic<int> wrong{0};
    onThreads(8, [&](int t) {
        for (int i = 0; i < 100; ++i) {
            const std::string mine = std::to_string(t) + "-" + std::to_string(i);
            if (echo(*ref, mine) != "B:" + mine) ++wrong;
        }
    });
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GE(forwardsSent.load(), 1);
    EXPECT_LE(forwardsSent.load(), 8) << "callers after the forward went to the old target";
    EXPECT_EQ(target.requests().size(), 800u);
}

// A fragmented reply streams to one thread, held back part-way, while
// other threads call the same endpoint: they are not held up by it, and
// the streamed reply arrives whole.
TEST(ConcurrentCalls, AStreamingReplyWhileOthersCallTheSameEndpoint) {
    constexpr int kStrings = 20000;
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    bool releasedInTime = false;
    ScriptedGiopServer server;
    server.setHandler([&](const RecordedRequest& request) {
        if (request.operation != "big") return echoOf(request);
        return ScriptedReply::noException([](OrbStream& out) {
                   for (int i = 0; i < kStrings; ++i) out.writeString("s" + std::to_string(i));
               })
            .fragmented(4096)
            .inPieces(8192, [&](size_t n) {
                if (n != 4) return;
                std::unique_lock lock(mutex);
                releasedInTime = released.wait_for(lock, 3s, [&] { return release; });
            });
    });
    const auto ref = coreWith(5000ms)->stringToObject(server.corbaloc("k"))->getObjRef();
    std::atomic<int> wrong{0};
    std::atomic<int> othersDone{0};
    onThreads(5, [&](int t) {
        if (t == 0) {
            auto request = ref->createRequest("big", 0);
            request->invoke(true);
            for (int i = 0; i < kStrings; ++i) {
                if (request->replyStream().readString() != "s" + std::to_string(i)) {
                    ++wrong;
                    break;
                }
            }
            return;
        }
        for (int i = 0; i < 100; ++i) {
            const std::string mine = std::to_string(t) + "~" + std::to_string(i);
            if (echo(*ref, mine) != mine) ++wrong;
        }
        if (++othersDone == 4) {
            std::lock_guard lock(mutex);
            release = true;  // only now does the streamed reply go on
            released.notify_all();
        }
    });
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(othersDone.load(), 4);
    std::lock_guard lock(mutex);
    EXPECT_TRUE(releasedInTime) << "the other callers were held up by the streaming reply";
}

}  // namespace

namespace {

// A call on the thread whose own fragmented reply is still being read (a
// checked narrowing of an object in the reply, say), with the bound
// reached by that reply: it gets a connection past the bound at once,
// as only this thread could let the reply's connection go.
TEST(ConnectionBound, ACallDuringItsThreadsOwnStreamingReplyGoesPastTheBound) {
    ScriptedGiopServer server;
    server.setHandler([](const RecordedRequest& request) {
        if (request.operation != "big") return echoOf(request);
        return ScriptedReply::noException([](OrbStream& out) {
                   out.writeString("first");
                   out.writeString(std::string(2000, 'x'));
               })
            .fragmented(64)
            .inPieces(64, [](size_t n) {
                if (n == 1) std::this_thread::sleep_for(200ms);
            });
    });
    const auto core = coreWith(1500ms);
    core->setOption(OrbCoreOption::kConnectionsPerEndpointBase + 1);
    const auto ref = core->stringToObject(server.corbaloc("k"))->getObjRef();
    auto request = ref->createRequest("big", 0);
    request->invoke(true);
    EXPECT_EQ(request->replyStream().readString(), "first");
    const auto started = Clock::now();
    EXPECT_EQ(echo(*ref, "nested"), "nested");
    EXPECT_LT(Clock::now() - started, 1000ms) << "the nested call waited for its own reply";
    EXPECT_EQ(request->replyStream().readString(), std::string(2000, 'x'));
    // The reply is whole: the next call finds the bound of one again and
    // reuses a connection.
    EXPECT_EQ(echo(*ref, "after"), "after");
    EXPECT_EQ(server.connectionCount(), 2);
}

// A connection that cannot even be made (no descriptor left) gives its
// place in the pool back: once descriptors are free, calls go on.
TEST(ConnectionBound, AConnectionThatCannotBeMadeGivesItsPlaceBack) {
#if defined(__SANITIZE_ADDRESS__)
    // The undefined-behaviour checks of that build open a pipe to look at
    // memory, which a process without descriptors cannot.
    GTEST_SKIP() << "needs a process whose runtime works without descriptors";
#endif
    ScriptedGiopServer server;
    server.setHandler([](const RecordedRequest& request) { return echoOf(request); });
    const auto core = coreWith(1000ms);
    core->setOption(OrbCoreOption::kConnectionsPerEndpointBase + 1);
    const auto ref = core->stringToObject(server.corbaloc("k"))->getObjRef();
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit low = old;
    low.rlim_cur = std::min<rlim_t>(old.rlim_cur, 256);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> held;
    for (int i = 0; i < 4096; ++i) {  // every descriptor below the limit
        const int fd = ::dup(0);
        if (fd < 0) break;
        held.push_back(fd);
    }
    const auto starved = errorOf([&] { echo(*ref, "starved"); });
    for (const int fd : held) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &old);
    ASSERT_TRUE(starved);
    EXPECT_EQ(starved->kind(), SystemExceptionKind::TRANSIENT) << starved->what();
    EXPECT_EQ(echo(*ref, "later"), "later");
}

}  // namespace

namespace {

// A forward is the reference's, shared by its callers: one caller's
// deadline passing at the forward target does not send the others back.
TEST(ConcurrentForward, OneCallersDeadlineKeepsTheForwardForTheOthers) {
    ScriptedGiopServer target;
    target.setHandler([](const RecordedRequest& request) {
        ScriptedReply reply = echoOf(request, "B:");
        if (request.operation == "slow") reply.delayed(300ms);
        return reply;
    });
    const auto core = coreWith(3000ms);
    const std::string forwardIor =
        core->stringToObject(target.corbaloc("k"))->getObjRef()->toString();
    ScriptedGiopServer first;
    first.setHandler(
        [&](const RecordedRequest&) { return ScriptedReply::locationForward(forwardIor); });
    const auto ref = core->stringToObject(first.corbaloc("k"))->getObjRef();
    EXPECT_EQ(echo(*ref, "a"), "B:a");
    const auto late = errorOf([&] {
        const OrbCall hasty(100ms);
        auto request = ref->createRequest("slow", 0);
        request->argStream().writeString("b");
        request->invoke(true);
    });
    ASSERT_TRUE(late);
    EXPECT_EQ(late->kind(), SystemExceptionKind::TIMEOUT);
    EXPECT_EQ(echo(*ref, "c"), "B:c");
    EXPECT_EQ(first.requests().size(), 1u) << "the forward was dropped for everyone";
}

}  // namespace
