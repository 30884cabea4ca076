// One CosNaming Binding: the name of an entry and whether it is bound to an
// object (0) or to a naming context (1).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class NmDecodeArena;
class OrbStream;
class c_NmNameComponentSeq;

class c_NmBinding {
public:
    // Every read replaces it by a new sequence.
    std::shared_ptr<c_NmNameComponentSeq> binding_name;
    // As received; values other than 0 and 1 are kept.
    int32_t binding_type = 0;

    std::string getTypeId() const;
    void readMe(OrbStream& in);
    // The same, with the new name and its components from arena.
    void readMe(OrbStream& in, NmDecodeArena& arena);
    void writeMe(OrbStream& out) const;
};
