// Finding the root naming context of a name server, as both programs do:
// the direct URL first (the corbaloc URL of the key "NameService"), then,
// when its narrowing fails with the one error of a server that knows no
// such key, the bootstrap object "INIT", whose answer counts only once it
// has answered one call. A failed fallback reports the direct attempt's
// error. The contexts found are cached until the next aim.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quorvel::orb {
class cOrbObject;
}  // namespace quorvel::orb

namespace quorvel::naming {

class c_NmContext;
class c_NmContextExt;

// How long a call to a name server may take, in ms, unless told otherwise:
// the deadline both programs set on their ORB.
inline constexpr int32_t kNameServiceDeadlineMs = 20000;

class NmServiceLocator {
public:
    // Turns a URL or IOR text into an object: stringToObject of the ORB.
    using ObjectSource = std::function<std::shared_ptr<orb::cOrbObject>(const std::string& text)>;

    explicit NmServiceLocator(ObjectSource toObject);

    // Aims at a name server: the direct URL and the bootstrap URL (empty:
    // no fallback). Both caches are cleared.
    void aim(std::string nameServiceUrl, std::string initUrl);

    // The root context, cached; failures go on under "getNmRootContext".
    std::shared_ptr<c_NmContext> getNmRootContext();
    // The root as extended context, reached only through nameServiceUrl,
    // cached; failures go on under "getNmRootContext" too.
    std::shared_ptr<c_NmContextExt> getNmRootContextExt();

    // Points nameServiceUrl at the context found: "corbaloc:", its address,
    // "/" and its key, the address asked first. No label of its own: a
    // failure carries the reference's ("corbalocAddress", "corbalocKey"),
    // or "Missing an object" when root is absent.
    void nameFoundContext(const std::shared_ptr<orb::cOrbObject>& root);

    const std::string& nameServiceUrl() const { return nameServiceUrl_; }
    const std::string& initUrl() const { return initUrl_; }

private:
    // The root through "INIT", confirmed by one call on it.
    std::shared_ptr<c_NmContext> rootContextViaInit();
    // One "_is_a" on context, whatever its reference says; false raises
    // BAD_PARAM, as a failed narrowing does.
    static void confirmNamingContext(c_NmContext& context);

    ObjectSource toObject_;
    std::string nameServiceUrl_;
    std::string initUrl_;
    std::shared_ptr<c_NmContext> nmRootContext_;
    std::shared_ptr<c_NmContextExt> nmRootContextExt_;
};

// The URLs of the root context and of the bootstrap object at a corbaloc
// address (":" [version "@"] host [":" port]).
std::string nameServiceUrlAt(const std::string& address);
std::string initUrlAt(const std::string& address);

}  // namespace quorvel::naming
