// Interfaces that objects outside the library implement so that the library
// can hand them around: object proxies and user exceptions.
#pragma once

#include <memory>
#include <string>

namespace quorvel::orb {

class OrbObjectRef;
class OrbStream;

class cOrbAbstractBase {
public:
    virtual ~cOrbAbstractBase() = default;
    // True when the object stands for an object reference.
    virtual bool isObjRef() const = 0;
};

// The type in which any object travels. A null shared_ptr is "no object".
class cOrbObject : public cOrbAbstractBase {
public:
    // Stores objRef (checked against the object's type when check is true);
    // returns true when the object now holds no reference.
    virtual bool setObjRef(std::shared_ptr<OrbObjectRef> objRef, bool check) = 0;
    virtual std::shared_ptr<OrbObjectRef> getObjRef() const = 0;
    virtual std::string getId() const = 0;
};

// A CORBA user exception that can be raised, reported and marshalled.
class cOrbException {
public:
    virtual ~cOrbException() = default;
    virtual std::string TypeId() const = 0;
    virtual std::string Source() const = 0;
    virtual std::string Description() const = 0;
    virtual void addInfos(const std::string& sourcePrefix, const std::string& postDescr) = 0;
    // Reads the members; the stream stands just behind the repository id.
    virtual void readMe(OrbStream& in) = 0;
    // Writes the repository id and then the members.
    virtual void writeMe(OrbStream& out) = 0;
};

}  // namespace quorvel::orb
