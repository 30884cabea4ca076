// Quorvel's side: its ORB and naming proxies, used as the CLI uses them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace quorvel::naming {
class c_NmContext;
class c_NmNameComponentSeq;
}  // namespace quorvel::naming
namespace quorvel::orb {
class OrbCore;
class cOrbObject;
}  // namespace quorvel::orb

namespace quorvel::bench {

// As quorvel-cli: the deadline it sets on its ORB by default.
inline constexpr int32_t kQuorvelDeadlineMs = 20000;

class QuorvelClient {
public:
    // An ORB of its own, started as quorvel-cli starts it; largestMessageMiB
    // above 0 sets the largest message it accepts.
    explicit QuorvelClient(int32_t largestMessageMiB = 0);

    // The naming context at a corbaloc URL or IOR, narrowed.
    std::shared_ptr<naming::c_NmContext> context(const std::string& url);
    orb::OrbCore& orb() { return *orb_; }

private:
    std::shared_ptr<orb::OrbCore> orb_;
};

// A one-component name.
std::shared_ptr<naming::c_NmNameComponentSeq> quorvelName(const std::string& id,
                                                          const std::string& kind);
// resolve; true when an object came back.
bool quorvelResolve(naming::c_NmContext& context,
                    const std::shared_ptr<naming::c_NmNameComponentSeq>& name);
// resolve; the object key of what came back, empty for nothing: two
// references are the same object when their keys are.
std::string quorvelResolveKey(naming::c_NmContext& context,
                              const std::shared_ptr<naming::c_NmNameComponentSeq>& name);
// list(howMany): the bindings that came in the one call. An iterator, when
// the server gives one, is destroyed.
int32_t quorvelList(naming::c_NmContext& context, int32_t howMany);
// "corbaloc::1.<minor>@host:port/key" of a context, at the host and port given.
std::string quorvelCorbalocAt(naming::c_NmContext& context, const std::string& hostAndPort,
                              const std::string& version);

}  // namespace quorvel::bench
