// One CosNaming Binding: the name of an entry and whether it is bound to an
// object (0) or to a naming context (1).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace quorvel::orb {
class OrbStream;
}  // namespace quorvel::orb

namespace quorvel::naming {

class NmDecodeArena;
class c_NmNameComponentSeq;

class c_NmBinding {
public:
    // Every read replaces it by a new sequence.
    std::shared_ptr<c_NmNameComponentSeq> binding_name;
    // As received; values other than 0 and 1 are kept.
    int32_t binding_type = 0;

    std::string getTypeId() const;
    void readMe(orb::OrbStream& in);
    // The same, with the new name and its components from arena.
    void readMe(orb::OrbStream& in, NmDecodeArena& arena);
    void writeMe(orb::OrbStream& out) const;
};

}  // namespace quorvel::naming
