#include "naming/proxies/nm_binding_iterator.hpp"

#include "naming/proxies/nm_invocation.hpp"
#include "naming/types/nm_binding.hpp"
#include "naming/types/nm_binding_seq.hpp"
#include "orb/cdr/orb_stream.hpp"

namespace quorvel::naming {

namespace {
// BindingIterator declares no user exceptions.
const NmOperation kNextOne{"next_one", "nextOne", {}};
const NmOperation kNextN{"next_n", "nextN", {}};
const NmOperation kDestroy{"destroy", "destroy", {}};
}  // namespace

c_NmBindingIterator::c_NmBindingIterator()
    : c_NmProxy("IDL:omg.org/CosNaming/BindingIterator:1.0") {}

bool c_NmBindingIterator::nextOne(std::shared_ptr<c_NmBinding>& b) {
    bool result = false;
    nmInvoke(getObjRef(), kNextOne, nullptr, [&](orb::OrbStream& reply) {
        result = reply.readBoolean();
        b = std::make_shared<c_NmBinding>();
        b->readMe(reply);
    });
    return result;
}

bool c_NmBindingIterator::nextN(int32_t how_many, std::shared_ptr<c_NmBindingSeq>& bl) {
    bool result = false;
    nmInvoke(
        getObjRef(), kNextN, [&](orb::OrbStream& args) { args.writeULong(how_many); },
        [&](orb::OrbStream& reply) {
            result = reply.readBoolean();
            bl = std::make_shared<c_NmBindingSeq>();
            bl->readMe(reply, 0);
        });
    return result;
}

void c_NmBindingIterator::destroy() { nmInvoke(getObjRef(), kDestroy, nullptr, nullptr); }

}  // namespace quorvel::naming
