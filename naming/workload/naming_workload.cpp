#include "naming/workload/naming_workload.hpp"

#include "naming/harness/scratch_context.hpp"
#include "naming/harness/unreachable_object.hpp"
#include "naming/proxies/m_nm_context.hpp"
#include "naming/proxies/nm_context.hpp"
#include "naming/proxies/nm_context_ext.hpp"
#include "naming/proxies/nm_listing_drain.hpp"
#include "naming/types/nm_name_component_seq.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/base/orb_globals.hpp"
#include "orb/base/orb_system_exception.hpp"

namespace quorvel::naming::workload {

namespace {

// What the scratch bindings refer to: resolved, never called.
constexpr const char* kObjectTypeId = "IDL:quorvel.org/LoadObject:1.0";

std::string objectId(size_t i) { return "obj-" + std::to_string(i); }

}  // namespace

NamingWorkload::NamingWorkload(std::shared_ptr<c_NmContext> root,
                               std::shared_ptr<c_NmContextExt> rootExt, WorkloadSettings settings)
    : root_(std::move(root)), rootExt_(std::move(rootExt)), settings_(std::move(settings)) {
    if (needsScratch()) scratchName_ = harness::scratchContextName("load");
    threadNames_.resize(settings_.threads);
}

NamingWorkload::~NamingWorkload() = default;

bool NamingWorkload::needsScratch() const {
    const LoadOperation op = settings_.operation;
    return op == LoadOperation::BindUnbind || op == LoadOperation::Mixed || !settings_.name;
}

std::string NamingWorkload::scratchName() const { return scratchName_; }

bool NamingWorkload::setUp(const StopAsked& stop) {
    const LoadOperation op = settings_.operation;
    if (settings_.name) {
        names_.push_back(componentsOf(settings_.name.get()));
        stringNames_.push_back(settings_.nameText);
        if (op == LoadOperation::List) {
            listed_ = m_NmContext::narrow(root_->resolve(settings_.name));
            if (!listed_) {
                orb::OrbGlobals::instance().raiseError(1,
                                                       settings_.nameText + " is no naming context",
                                                       "");
            }
        }
    }
    if (!needsScratch()) return true;

    // Room for what bind-unbind may leave bound when the run ends between
    // a bind and its unbind.
    scratch_ =
        std::make_unique<harness::ScratchContext>(root_, scratchName_,
                                                  settings_.bindings + settings_.threads + 1);
    object_ = harness::unreachableObject(*root_->getObjRef()->core(), kObjectTypeId,
                                         "quorvel-load/" + scratchName_);

    const bool bindsObjects = !settings_.name && op != LoadOperation::BindUnbind;
    if (!bindsObjects) return true;
    if (op == LoadOperation::List) listed_ = scratch_->context();
    for (size_t i = 0; i < settings_.bindings; ++i) {
        if (stop && stop()) return false;
        scratch_->context()->bind(nameOf({objectId(i)}), object_);
        names_.push_back({{scratchName_, ""}, {objectId(i), ""}});
        std::string stringName = scratchName_;
        stringName += '/';
        stringName += objectId(i);
        stringNames_.push_back(std::move(stringName));
    }
    return true;
}

std::shared_ptr<c_NmNameComponentSeq> NamingWorkload::ownName(size_t thread, uint64_t pair) const {
    // Appended piece by piece: GCC 12 warns falsely on operator+ here.
    std::string id = "t";
    id += std::to_string(thread);
    id += '-';
    id += std::to_string(pair);
    return nameOf({id});
}

void NamingWorkload::resolveOne(size_t thread, uint64_t spread) {
    const size_t i = static_cast<size_t>(spread % names_.size());
    if (settings_.operation == LoadOperation::ResolveStr) {
        rootExt_->resolveStr(stringNames_[i]);
        return;
    }
    // The thread's own name sequence, made once and filled in for each
    // call: no allocation on the way, and no sequence shared by threads.
    std::shared_ptr<c_NmNameComponentSeq>& own = threadNames_[thread];
    const NmNameText& components = names_[i];
    if (!own || own->Length() != static_cast<int32_t>(components.size())) {
        own = nameOf(components);
    } else {
        for (size_t j = 0; j < components.size(); ++j) {
            const std::shared_ptr<c_NmNameComponent> item = own->Item(static_cast<int32_t>(j));
            item->id = components[j].id;
            item->kind = components[j].kind;
        }
    }
    root_->resolve(own);
}

void NamingWorkload::listOnce() {
    // Drained and destroyed as any client should, also when a batch fails;
    // an iterator that never ends fails the call at the bound.
    ListingDrain drain;
    drain.howMany = kLoadListBatch;
    drain.limit = kLoadListMostBindings;
    drain.pastLimit = PastLimit::Fail;
    drainListing(*listed_, drain, [](const c_NmBindingSeq*, bool) { return true; });
}

// Step 2k binds the thread's k-th name, step 2k+1 unbinds it again.
void NamingWorkload::bindOrUnbind(size_t thread, uint64_t step) {
    const auto name = ownName(thread, step / 2);
    if (step % 2 == 0) {
        scratch_->context()->bind(name, object_);
    } else {
        scratch_->context()->unbind(name);
    }
}

void NamingWorkload::call(size_t thread, uint64_t n) {
    // Names spread over the threads: thread t's n-th call takes name
    // n * threads + t, so that the threads do not all ask for the same one.
    const uint64_t spread = n * settings_.threads + thread;
    switch (settings_.operation) {
    case LoadOperation::Resolve:
    case LoadOperation::ResolveStr: resolveOne(thread, spread); return;
    case LoadOperation::List: listOnce(); return;
    case LoadOperation::BindUnbind: bindOrUnbind(thread, n); return;
    case LoadOperation::Mixed:
        if (n % kMixedBindEvery == kMixedBindEvery - 1) {
            bindOrUnbind(thread, n / kMixedBindEvery);
        } else {
            resolveOne(thread, spread);
        }
        return;
    }
}

std::string NamingWorkload::remove() {
    if (!scratch_) return "";
    const std::string failure = scratch_->remove();
    scratch_.reset();
    return failure;
}

}  // namespace quorvel::naming::workload
