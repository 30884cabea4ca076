// The calls of a load run against a name server, and what they need set up
// first. Without a name of the user's, everything lives in a scratch
// context of the run's own under the root ("quorvel-load-<pid>-<UTC>-<hex>"):
// the objects resolve and list read, the names bind-unbind binds. remove()
// takes it away again; nothing else on the server is touched.
#pragma once

#include "naming/types/nm_string_name.hpp"
#include "naming/workload/load_operation.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::naming {
class c_NmContext;
class c_NmContextExt;
class c_NmNameComponentSeq;
}  // namespace quorvel::naming
namespace quorvel::naming::harness {
class ScratchContext;
}  // namespace quorvel::naming::harness
namespace quorvel::orb {
class cOrbObject;
}  // namespace quorvel::orb

namespace quorvel::naming::workload {

struct WorkloadSettings {
    LoadOperation operation = LoadOperation::Resolve;
    size_t threads = 1;
    // Objects bound in the scratch context for resolve, resolve-str, list
    // and mixed, when no name is given.
    size_t bindings = 100;
    // The user's name (resolve, resolve-str, list, and mixed's resolves),
    // as a name and as its string form; null: the scratch context's.
    std::shared_ptr<c_NmNameComponentSeq> name;
    std::string nameText;
};

// Bindings per list and next_n call of the list operation.
inline constexpr int32_t kLoadListBatch = 100;
// A listing longer than this fails its call with IMP_LIMIT, so that an
// iterator that never ends cannot hold a thread: ten times the most
// bindings a run binds itself.
inline constexpr size_t kLoadListMostBindings = 1'000'000;
// In mixed, one call in this many is a bind or an unbind; the rest resolve.
inline constexpr uint64_t kMixedBindEvery = 10;

class NamingWorkload {
public:
    // Asked between the set-up's calls; true stops the set-up (a signal).
    using StopAsked = std::function<bool()>;

    // Nothing is sent yet. rootExt is needed for resolve-str only.
    NamingWorkload(std::shared_ptr<c_NmContext> root, std::shared_ptr<c_NmContextExt> rootExt,
                   WorkloadSettings settings);
    ~NamingWorkload();
    NamingWorkload(const NamingWorkload&) = delete;
    NamingWorkload& operator=(const NamingWorkload&) = delete;

    // Binds the scratch context and what the operation needs in it; raises
    // what the server raises. Returns false when stop() ended it early;
    // remove() then takes away what was made.
    bool setUp(const StopAsked& stop);
    // The scratch context's name, chosen when the workload is made; "" when
    // the run needs none.
    std::string scratchName() const;

    // One call; safe on several threads at once.
    void call(size_t thread, uint64_t n);

    // Removes the scratch context with everything in it; "" when it went
    // well (or there was none), else the first failure.
    std::string remove();

private:
    bool needsScratch() const;
    void resolveOne(size_t thread, uint64_t spread);
    void listOnce();
    void bindOrUnbind(size_t thread, uint64_t step);
    std::shared_ptr<c_NmNameComponentSeq> ownName(size_t thread, uint64_t pair) const;

    std::shared_ptr<c_NmContext> root_;
    std::shared_ptr<c_NmContextExt> rootExt_;
    WorkloadSettings settings_;
    std::unique_ptr<harness::ScratchContext> scratch_;
    std::string scratchName_;
    // What resolve and resolve-str ask for, in turn: the user's name or the
    // scratch context's objects, from the root.
    std::vector<NmNameText> names_;
    // One name sequence a thread: writing a sequence records its bound in
    // it, so threads must not share one.
    std::vector<std::shared_ptr<c_NmNameComponentSeq>> threadNames_;
    std::vector<std::string> stringNames_;
    std::shared_ptr<c_NmContext> listed_;      // the context list reads
    std::shared_ptr<orb::cOrbObject> object_;  // what the scratch bindings refer to
};

}  // namespace quorvel::naming::workload
