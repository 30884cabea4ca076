// A small CosNaming name server in memory, on the scripted GIOP server:
// contexts, bindings, iterators and the NamingContextExt operations,
// enough for quorvel-cli check to run against it. One fault at a time can
// be switched on, so that a test sees a check fail against a server that
// gets exactly one behaviour wrong.
#pragma once

#include "tests/support/scripted_giop_server.hpp"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quorvel::test {

enum class NameServerFault {
    None,
    BindOverBound,               // bind of a bound name succeeds and replaces it
    AlwaysMissingNode,           // NotFound always says missing_node
    EmptyRestOfName,             // NotFound carries an empty rest_of_name
    DestroyNotEmpty,             // destroy of a context that holds bindings succeeds
    ListIgnoresHowMany,          // list returns every binding and no iterator
    IteratorRepeatsAtEdge,       // next_n hands the last binding of its first batch out again
    NextNZeroAccepted,           // next_n(0) answers false instead of BAD_PARAM
    ToStringUnescaped,           // to_string joins ids and kinds without escapes
    DestroyedContextAnswers,     // a destroyed context goes on answering
    EndlessIterator,             // next_n never ends: full batches of new names, always true
    NoExtendedContext,           // contexts are NamingContext only, no NamingContextExt
    ForeignContextListed,        // every context but the root lists "foreign", a context of
                                 // the server's own that holds a binding "keep"
    RootChildrenKept,            // destroy of a context bound in the root raises NO_PERMISSION
    TransientEveryTenthResolve,  // the 10th, 20th, ... resolve or resolve_str raises TRANSIENT
    ResolveNeverAnswered,        // resolve and resolve_str get no answer, the connection stays open
    ContextFullAtTen,            // bind of an eleventh binding into a context raises NO_RESOURCES
    LostKindUnresolved,          // resolve of a name of kind "lost" raises NotFound, though it is
                                 // listed
    // Races: each pauses (the server's lock let go) where a server that
    // does not hold its lock across a test and its action would be
    // overtaken, so that callers at the same moment hit the window.
    BindTestsThenInserts,        // bind tests for the name, then inserts after a pause: all win
    UnbindLosesConcurrentBind,   // unbind copies the bindings, pauses, writes the copy back
    ListingRepeatsMovedBinding,  // the iterator keeps a position in the live bindings, so a
                                 // binding moved by a bind or an unbind is listed twice or not
    DestroyLetsBindsIn,          // destroy finds the context empty, pauses, then destroys it,
                                 // the binds made in between with it
    // Restarts (restartCommand).
    RestartsEmpty,        // comes back with an empty root and no other context
    RestartsWithNewKeys,  // comes back with every binding, but new object keys for its
                          // contexts: the references from before answer OBJECT_NOT_EXIST
};

class ScriptedNameServer {
public:
    explicit ScriptedNameServer(NameServerFault fault = NameServerFault::None);
    ~ScriptedNameServer();
    ScriptedNameServer(const ScriptedNameServer&) = delete;
    ScriptedNameServer& operator=(const ScriptedNameServer&) = delete;

    // "127.0.0.1:<port>"; the root context answers the key "NameService".
    std::string target() const;
    // The root's bindings, as stringified components in name order.
    std::vector<std::string> rootBindings() const;
    // Contexts made and not destroyed, the root not counted.
    size_t liveContexts() const;
    // Iterators handed out and not destroyed.
    size_t liveIterators() const;
    // With ForeignContextListed: the context "foreign" is not destroyed and
    // still holds "keep".
    bool foreignContextIntact() const;
    // resolve and resolve_str requests received so far.
    size_t resolveCount() const;
    // Every answer to resolve and resolve_str goes out after delay: a
    // server of known service time.
    void answerResolvesAfter(std::chrono::milliseconds delay);

    // A shell command that restarts this server, as --restart-cmd runs
    // it: it asks through a file in folder (the test's own) and waits,
    // bounded, until the server has restarted (restart_request.hpp). The
    // server keeps its bindings and object keys, unless its fault says
    // otherwise. One folder per server.
    std::string restartCommand(const std::string& folder);
    // Restarts done so far.
    size_t restarts() const;

private:
    struct State;
    std::unique_ptr<State> state_;
    ScriptedGiopServer server_;
    std::thread watcher_;  // restartCommand's: looks for the file that asks
};

}  // namespace quorvel::test
