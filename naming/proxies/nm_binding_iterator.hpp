// Client proxy of CosNaming BindingIterator: the bindings that did not fit
// into a list reply, one at a time or in batches.
#pragma once

#include "naming/proxies/nm_proxy.hpp"

#include <cstdint>
#include <memory>

namespace quorvel::naming {

class c_NmBinding;
class c_NmBindingSeq;

class c_NmBindingIterator final : public c_NmProxy {
public:
    c_NmBindingIterator();

    // b is made to refer to the binding of the reply, whatever the result.
    bool nextOne(std::shared_ptr<c_NmBinding>& b);
    // bl is made to refer to the list of the reply, whatever the result.
    bool nextN(int32_t how_many, std::shared_ptr<c_NmBindingSeq>& bl);
    void destroy();
};

}  // namespace quorvel::naming
