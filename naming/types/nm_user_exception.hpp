// What the naming user exceptions share: the texts the ORB library reports
// and the error traps of reading and writing. A class adds its repository
// id, its name, its labels and its members.
#pragma once

#include "orb/base/orb_interfaces.hpp"

#include <string>

namespace quorvel::naming {

struct NmExceptionInfo {
    const char* repositoryId;
    const char* className;
    const char* readLabel;
    const char* writeLabel;
};

class c_NmUserException : public orb::cOrbException {
public:
    std::string TypeId() const final;
    std::string Source() const final;
    // "CORBA User Exception: [<id>], <class name>" and the post-descriptions.
    std::string Description() const final;
    void addInfos(const std::string& sourcePrefix, const std::string& postDescr) final;
    void readMe(orb::OrbStream& in) final;
    void writeMe(orb::OrbStream& out) final;

protected:
    explicit c_NmUserException(const NmExceptionInfo& info) : info_(info) {}

    // The members, in CDR order; nothing for an exception without members.
    virtual void readMembers(orb::OrbStream&) {}
    virtual void writeMembers(orb::OrbStream&) {}

private:
    const NmExceptionInfo& info_;
    std::string source_;
    std::string postDescription_;
};

}  // namespace quorvel::naming
