// The check of a restart: what is bound before it is there after it, with
// its type and object, and references to contexts from before still work.
#include "naming/check/check_functions.hpp"

#include "naming/check/check_scope.hpp"
#include "naming/check/restart_command.hpp"
#include "naming/harness/call_outcomes.hpp"
#include "naming/harness/listing_walk.hpp"
#include "naming/harness/run_interrupt.hpp"
#include "naming/proxies/m_nm_context.hpp"
#include "naming/proxies/nm_context.hpp"
#include "orb/base/orb_error.hpp"

#include <thread>

namespace quorvel::naming::check {

namespace {

using Clock = std::chrono::steady_clock;

// How often the wait asks the root whether it answers again.
constexpr std::chrono::milliseconds kAnswerPoll{100};
// Losses a FAIL names before "...".
constexpr size_t kShownLosses = 4;

// A binding made before the restart: its path from the work context, its
// type, the reference bound, and how a detail names it (UTF-8).
struct Made {
    harness::Components path;
    int32_t type = 0;
    harness::ReferenceIdentity identity;
    std::string label;
};

// A context reference from before the restart and a binding in it that it
// must still resolve.
struct Held {
    std::string label;
    std::shared_ptr<c_NmContext> context;
    harness::Component child;
    harness::ReferenceIdentity childIdentity;
};

// Letters of ISO-8859-1 beyond ASCII, written here in UTF-8, the ORB's
// text: the ORB sends them in the code set of the connection.
const harness::Component kLatin1{"Grüß", "été"};

// Waits until the root answers (a normal reply or a user exception) or
// the deadline passes; "" when it answered, else the last error.
std::string awaitRoot(CheckScope& s, Clock::time_point deadline) {
    std::string last = "no answer";
    while (Clock::now() < deadline) {
        harness::stopIfInterrupted();
        try {
            s.root().resolve(nameOf({s.workPath().front()}));
            return {};
        } catch (const orb::OrbUserException&) {
            return {};  // NotFound: a server that restarted empty, answering
        } catch (...) {
            last = harness::currentErrorText();  // not back yet: asked again
        }
        std::this_thread::sleep_for(kAnswerPoll);
    }
    return last;
}

// The path from the root of a binding path below the work context.
harness::Components fromRoot(CheckScope& s, const harness::Components& path) {
    harness::Components whole = s.workPath();
    whole.insert(whole.end(), path.begin(), path.end());
    return whole;
}

// What differs of made after the restart: "" when it is there as before.
std::string lossOf(CheckScope& s, const Made& made) {
    harness::ReferenceIdentity got;
    const std::string outcome = harness::callOutcome(
        [&] { got = harness::identityOf(s.root().resolve(nameOf(fromRoot(s, made.path)))); });
    if (outcome != harness::kNormalReply) return made.label + " (resolve: " + outcome + ")";
    if (got != made.identity) {
        return made.label + " (resolves to " + harness::shown(got) + ", not " +
               harness::shown(made.identity) + ")";
    }
    // Its type, as the context that holds it lists it.
    harness::Components parent = fromRoot(s, made.path);
    parent.pop_back();
    std::string typeLoss;
    const std::string listed = harness::callOutcome([&] {
        const auto holder = m_NmContext::narrow(s.root().resolve(nameOf(parent)));
        if (!holder) {
            typeLoss = made.label + " (its context narrowed to none)";
            return;
        }
        for (const harness::SeenBinding& binding :
             harness::walkListing(*holder, 100, 10).bindings) {
            if (binding.component == made.path.back()) {
                if (binding.type != made.type) {
                    typeLoss = made.label + " (listed of type " + std::to_string(binding.type) +
                               ", not " + std::to_string(made.type) + ")";
                }
                return;
            }
        }
        typeLoss = made.label + " (resolved, but not listed)";
    });
    if (listed != harness::kNormalReply) return made.label + " (list: " + listed + ")";
    return typeLoss;
}

// What a reference from before the restart no longer does: "" when it works.
std::string lossOf(const Held& held) {
    harness::ReferenceIdentity got;
    const std::string outcome = harness::callOutcome(
        [&] { got = harness::identityOf(held.context->resolve(nameOf({held.child}))); });
    if (outcome != harness::kNormalReply) {
        return "the reference to " + held.label + " from before (resolve " +
               formatStringName(held.child) + ": " + outcome + ")";
    }
    if (got != held.childIdentity) {
        return "the reference to " + held.label + " from before (" + formatStringName(held.child) +
               " resolves to " + harness::shown(got) + ")";
    }
    return {};
}

}  // namespace

CheckOutcome checkPersistRestart(CheckScope& s) {
    const CheckSettings& settings = s.settings();
    if (settings.restartCommand.empty()) {
        return skipped("no --restart-cmd: the check does not know how to restart the server");
    }
    std::vector<Made> made;
    std::vector<Held> held;
    const auto bindObject = [&](c_NmContext& in, const harness::Components& path,
                                const std::string& label) {
        const auto object = s.object();
        s.step("bind " + label, "a normal reply");
        in.bind(nameOf({path.back()}), object);
        made.push_back({path, 0, harness::identityOf(object), label});
        return object;
    };
    const auto o = bindObject(s.work(), {{"o", ""}}, "o");
    bindObject(s.work(), {kLatin1}, formatStringName(kLatin1));
    s.step("bind_new_context t", "a new context");
    const auto t = s.bindNewContext(nameOf({"t"}));
    s.step("bind_new_context t/u", "a new context");
    const auto u = t ? s.bindNewContext(*t, nameOf({"u"})) : nullptr;
    s.step("new_context, bind_context bc", "a new context, bound");
    const auto bc = s.newContext();
    if (!t || !u || !bc)
        return failed("bind_new_context t, t/u, new_context", "no context", "contexts");
    s.work().bindContext(nameOf({"bc"}), bc);
    made.push_back({{{"t", ""}}, 1, harness::identityOf(t), "t"});
    made.push_back({{{"t", ""}, {"u", ""}}, 1, harness::identityOf(u), "t/u"});
    made.push_back({{{"bc", ""}}, 1, harness::identityOf(bc), "bc"});
    const auto uo = bindObject(*u, {{"t", ""}, {"u", ""}, {"o", ""}}, "t/u/o");
    const auto bcx = bindObject(*bc, {{"bc", ""}, {"x", ""}}, "bc/x");
    held.push_back({"the work context", s.workContext(), {"o", ""}, harness::identityOf(o)});
    held.push_back({"t", t, {"u", ""}, harness::identityOf(u)});
    held.push_back({"t/u", u, {"o", ""}, harness::identityOf(uo)});
    held.push_back({"bc", bc, {"x", ""}, harness::identityOf(bcx)});

    s.step("the restart command (--restart-cmd)", "exit code 0, then the root answering");
    const auto deadline = Clock::now() + settings.restartWait();
    const std::string bound = std::to_string(settings.restartWait().count()) + " ms (" +
                              std::to_string(kRestartWaitFactor) + " x --timeout)";
    if (const std::string ran = runRestartCommand(settings.restartCommand, deadline);
        !ran.empty()) {
        throw CheckAborted("the restart command (--restart-cmd) " + ran + ", within " + bound);
    }
    s.step("the root after the restart", "an answer");
    if (const std::string last = awaitRoot(s, deadline); !last.empty()) {
        throw CheckAborted("the server did not answer again within " + bound +
                           " after the restart command: " + last);
    }
    std::vector<std::string> lost;
    for (const Made& m : made) {
        s.step("resolve " + m.label + " after the restart", "the binding from before");
        if (std::string loss = lossOf(s, m); !loss.empty()) lost.push_back(std::move(loss));
    }
    for (const Held& h : held) {
        s.step("a call on the reference to " + h.label + " from before the restart",
               "a normal reply");
        if (std::string loss = lossOf(h); !loss.empty()) lost.push_back(std::move(loss));
    }
    if (!lost.empty()) {
        std::string text = "lost " + std::to_string(lost.size()) + ": ";
        for (size_t i = 0; i < lost.size() && i < kShownLosses; ++i) {
            text += (i > 0 ? ", " : "") + lost[i];
        }
        if (lost.size() > kShownLosses) text += ", ...";
        return failed("bound o, " + formatStringName(kLatin1) +
                          ", t/u/o, bc/x and the contexts t, t/u, bc; "
                          "ran the restart command; resolved each from the root, and called the "
                          "references to contexts from before",
                      text,
                      "every binding with its type and object, and the references from before "
                      "working (persistent object keys)");
    }
    return passed(std::to_string(made.size()) + " bindings and " + std::to_string(held.size()) +
                  " context references from before the restart as they were");
}

}  // namespace quorvel::naming::check
