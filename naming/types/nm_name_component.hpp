// One CosNaming NameComponent: an id and a kind. Shared by reference between
// sequences, proxies and the console.
#pragma once

#include <string>

class OrbStream;

class c_NmNameComponent {
public:
    std::string id;
    std::string kind;

    std::string getTypeId() const;
    // id, then kind, each a CDR string.
    void readMe(OrbStream& in);
    void writeMe(OrbStream& out) const;
};
