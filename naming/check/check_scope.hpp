// What one check works with: a fresh context of its own inside the
// scratch context, references it makes itself, and the step it is at, so
// that an unexpected error is reported with what was sent and expected.
#pragma once

#include "naming/check/check_settings.hpp"
#include "naming/harness/run_names.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace quorvel::naming {
class c_NmContext;
class c_NmContextExt;
}  // namespace quorvel::naming
namespace quorvel::orb {
class cOrbObject;
}  // namespace quorvel::orb

namespace quorvel::naming::harness {
class ScratchContext;
}  // namespace quorvel::naming::harness

namespace quorvel::naming::check {

class CheckScope {
public:
    // objectPrefix starts the object keys of the references the check
    // makes. workPath: the work context's name from the root.
    CheckScope(std::shared_ptr<c_NmContext> work, harness::Components workPath,
               harness::ScratchContext& scratch, const CheckSettings& settings,
               std::string objectPrefix);

    c_NmContext& work() { return *work_; }
    const std::shared_ptr<c_NmContext>& workContext() const { return work_; }
    // The work context's name from the root (scratch context, check id).
    const harness::Components& workPath() const { return workPath_; }
    c_NmContext& root();
    const CheckSettings& settings() const { return settings_; }
    // Bindings of the scale check (--scale).
    int32_t scale() const { return settings_.scale; }

    // A new reference of the check's own type, with an object key no
    // other reference of the run has; never called, only bound. Safe to
    // call from several threads.
    std::shared_ptr<orb::cOrbObject> object();
    // new_context and bind_new_context of the work context (or of in).
    // The contexts they give are the run's own: the scratch clean-up
    // destroys them wherever the check leaves them, and no other.
    std::shared_ptr<c_NmContext> newContext();
    std::shared_ptr<c_NmContext> bindNewContext(const harness::Name& n);
    std::shared_ptr<c_NmContext> bindNewContext(c_NmContext& in, const harness::Name& n);
    // The work context as NamingContextExt; nullptr, with the reason in
    // why, when it cannot be narrowed to one.
    std::shared_ptr<c_NmContextExt> extended(std::string& why);

    // The call about to be made and what it should give.
    void step(std::string sent, std::string expected);
    const std::string& sent() const { return sent_; }
    const std::string& expected() const { return expected_; }

private:
    std::shared_ptr<c_NmContext> work_;
    harness::Components workPath_;
    harness::ScratchContext& scratch_;
    const CheckSettings& settings_;
    std::string objectPrefix_;
    std::atomic<int> objects_ = 0;
    std::string sent_;
    std::string expected_;
};

// The type id of the references checks make.
inline constexpr const char* kCheckObjectTypeId = "IDL:quorvel.org/CheckObject:1.0";

}  // namespace quorvel::naming::check
