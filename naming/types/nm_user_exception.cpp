#include "naming/types/nm_user_exception.hpp"

#include "orb/base/orb_error.hpp"
#include "orb/base/orb_globals.hpp"
#include "orb/cdr/orb_stream.hpp"

namespace quorvel::naming {

std::string c_NmUserException::TypeId() const { return info_.repositoryId; }

std::string c_NmUserException::Source() const { return source_; }

std::string c_NmUserException::Description() const {
    return std::string("CORBA User Exception: [") + info_.repositoryId + "], " + info_.className +
           postDescription_;
}

void c_NmUserException::addInfos(const std::string& sourcePrefix, const std::string& postDescr) {
    orb::orbJoinInfos(source_, postDescription_, sourcePrefix, postDescr);
}

void c_NmUserException::readMe(orb::OrbStream& in) {
    try {
        readMembers(in);
    } catch (...) {
        orb::OrbGlobals::instance().reraise(info_.readLabel, "");
    }
}

void c_NmUserException::writeMe(orb::OrbStream& out) {
    try {
        out.writeString(info_.repositoryId);
        writeMembers(out);
    } catch (...) {
        orb::OrbGlobals::instance().reraise(info_.writeLabel, "");
    }
}

}  // namespace quorvel::naming
