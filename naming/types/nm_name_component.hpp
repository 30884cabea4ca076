// One CosNaming NameComponent: an id and a kind. Shared by reference between
// sequences, proxies and the console.
#pragma once

#include <string>

namespace quorvel::orb {
class OrbStream;
}  // namespace quorvel::orb

namespace quorvel::naming {

class c_NmNameComponent {
public:
    std::string id;
    std::string kind;

    std::string getTypeId() const;
    // id, then kind, each a CDR string.
    void readMe(orb::OrbStream& in);
    void writeMe(orb::OrbStream& out) const;
};

}  // namespace quorvel::naming
