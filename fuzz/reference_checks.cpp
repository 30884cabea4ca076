#include "fuzz/reference_checks.hpp"

#include "fuzz/fuzz_support.hpp"
#include "orb/cdr/orb_codeset.hpp"
#include "orb/api/orb_object_ref.hpp"

#include <optional>
#include <string>

namespace fuzz {

namespace {

bool sameProfile(const IiopProfile& a, const IiopProfile& b) {
    if (a.major != b.major || a.minor != b.minor || !(a.endpoint == b.endpoint) ||
        a.objectKey != b.objectKey || a.components.size() != b.components.size()) {
        return false;
    }
    for (size_t i = 0; i < a.components.size(); ++i) {
        if (a.components[i].tag != b.components[i].tag ||
            a.components[i].data != b.components[i].data) {
            return false;
        }
    }
    return true;
}

bool sameAddress(const CorbalocAddress& a, const CorbalocAddress& b) {
    return a.major == b.major && a.minor == b.minor && a.host == b.host && a.port == b.port;
}

std::string addressList(const std::vector<CorbalocAddress>& addresses) {
    std::string text;
    for (const CorbalocAddress& address : addresses) {
        if (!text.empty()) text += ',';
        text += formatCorbalocAddress(address);
    }
    return text;
}

// corbalocAddress() and corbalocKey() of a reference, joined into a URL
// that must name address and key. The reference may have no address that
// corbaloc can carry; then it must say so with an error.
void checkShownCorbaloc(OrbObjectRef& ref, const CorbalocAddress& address,
                        const std::vector<uint8_t>& key) {
    std::string shownAddress;
    std::string shownKey;
    const bool shown =
        succeeds({SystemExceptionKind::INV_OBJREF, SystemExceptionKind::BAD_PARAM}, [&] {
            shownAddress = ref.corbalocAddress();
            shownKey = ref.corbalocKey();
        });
    if (!shown) return;
    const std::string url = "corbaloc:" + shownAddress + "/" + shownKey;
    CorbalocUrl parsed;
    if (!succeeds({SystemExceptionKind::BAD_PARAM}, [&] { parsed = parseCorbaloc(url); })) {
        fail("corbalocAddress and corbalocKey give \"" + url + "\", which does not parse");
    }
    check(parsed.addresses.size() == 1 && sameAddress(parsed.addresses.front(), address) &&
              parsed.key == key,
          "\"" + url + "\" names another address or key than the reference");
}

// The "IOR:" text is an ISO-8859-1 encapsulation: a type id read from a
// UTF-8 stream may hold characters that it cannot carry, and then making
// the text must fail with DATA_CONVERSION.
bool textCanCarry(const Ior& ior) {
    try {
        encodeChars(ior.typeId, CharCodeSet::Latin1);
        return true;
    } catch (const OrbSystemException& e) {
        if (e.kind() != SystemExceptionKind::DATA_CONVERSION) throw;
        return false;
    }
}

// The "IOR:" text of ior, checked: absent when the text cannot carry it.
std::optional<std::string> iorText(const Ior& ior) {
    if (textCanCarry(ior)) return iorToString(ior);
    if (succeeds({SystemExceptionKind::DATA_CONVERSION}, [&] { iorToString(ior); })) {
        fail("an IOR whose type id ISO-8859-1 cannot carry became text");
    }
    return std::nullopt;
}

}  // namespace

bool sameIor(const Ior& a, const Ior& b) {
    if (a.typeId != b.typeId || a.profiles.size() != b.profiles.size()) return false;
    for (size_t i = 0; i < a.profiles.size(); ++i) {
        if (a.profiles[i].tag != b.profiles[i].tag || a.profiles[i].data != b.profiles[i].data) {
            return false;
        }
    }
    return true;
}

bool sameCorbaloc(const CorbalocUrl& a, const CorbalocUrl& b) {
    if (a.key != b.key || a.addresses.size() != b.addresses.size()) return false;
    for (size_t i = 0; i < a.addresses.size(); ++i) {
        if (!sameAddress(a.addresses[i], b.addresses[i])) return false;
    }
    return true;
}

void checkIor(const Ior& ior, CharCodeSet readWith) {
    std::optional<IiopProfile> profile;
    succeeds({}, [&] {
        profile = ior.iiopProfile();
        check(profile.has_value() == ior.iiopProfileIndex().has_value(),
              "iiopProfile and iiopProfileIndex disagree");
        if (!profile) return;
        profile->charCodeSets();
        profile->alternateEndpoints();
        const IiopProfile again = decodeIiopProfile(encodeIiopProfile(*profile));
        check(sameProfile(*profile, again), "an IIOP profile changed through encode and decode");
    });

    succeeds({}, [&] {
        OrbStream out = OrbStream::encapsulation(orb());
        out.setCharCodeSet(readWith);
        writeIor(out, ior);
        OrbStream in = readerOf(out);
        check(sameIor(readIor(in), ior), "an IOR changed through writeIor and readIor");
        check(in.remaining() == 0, "readIor left octets of what writeIor wrote");
        const std::optional<std::string> text = iorText(ior);
        if (text) {
            check(sameIor(iorFromString(*text), ior), "an IOR changed through its \"IOR:\" text");
        }
    });
}

void checkIorObject(const std::shared_ptr<cOrbObject>& object, const Ior& ior) {
    check(object != nullptr, "a reference that is not nil gave no object");
    const std::shared_ptr<OrbObjectRef> ref = object->getObjRef();
    check(ref != nullptr, "an object from a reference holds no reference");
    check(object->getId() == ior.typeId && ref->typeId() == ior.typeId,
          "the object's type id is not the reference's");
    succeeds({}, [&] {
        check(sameIor(ref->toIor(), ior), "toIor gives another IOR than the one read");
        const std::optional<std::string> text = iorText(ior);
        if (text) {
            check(ref->toString() == *text, "toString gives another text");
        } else if (succeeds({SystemExceptionKind::DATA_CONVERSION}, [&] { ref->toString(); })) {
            fail("toString made text of an IOR that the text cannot carry");
        }
    });
    const std::optional<IiopProfile> profile = ior.iiopProfile();
    if (!profile) return;
    CorbalocAddress address;
    address.major = profile->major;
    address.minor = profile->minor;
    address.host = profile->endpoint.host;
    address.port = profile->endpoint.port;
    checkShownCorbaloc(*ref, address, profile->objectKey);
}

void checkCorbalocObject(const std::shared_ptr<cOrbObject>& object, const CorbalocUrl& url) {
    check(object != nullptr, "a corbaloc URL gave no object");
    const std::shared_ptr<OrbObjectRef> ref = object->getObjRef();
    check(ref != nullptr, "an object from a corbaloc URL holds no reference");
    check(ref->typeId().empty(), "a corbaloc reference has a type id");
    Ior ior;
    succeeds({}, [&] { ior = ref->toIor(); });
    check(ior.profiles.size() == url.addresses.size(),
          "a corbaloc reference's IOR has another number of profiles than addresses");
    checkIor(ior, CharCodeSet::Latin1);
    checkShownCorbaloc(*ref, url.addresses.front(), url.key);
}

void checkCorbalocRoundTrip(const CorbalocUrl& url) {
    const std::string text = "corbaloc:" + addressList(url.addresses) + "/" +
                             escapeUrlOctets(url.key);
    CorbalocUrl again;
    if (!succeeds({SystemExceptionKind::BAD_PARAM}, [&] { again = parseCorbaloc(text); })) {
        fail("the corbaloc URL made of parsed parts, \"" + text + "\", does not parse");
    }
    check(sameCorbaloc(url, again), "\"" + text + "\" parses to other parts");
}

void checkCorbanameRoundTrip(const CorbanameUrl& url) {
    const std::vector<uint8_t> name(url.stringName.begin(), url.stringName.end());
    const std::string text = "corbaname:" + addressList(url.context.addresses) + "/" +
                             escapeUrlOctets(url.context.key) + "#" + escapeUrlOctets(name);
    CorbanameUrl again;
    if (!succeeds({SystemExceptionKind::BAD_PARAM}, [&] { again = parseCorbaname(text); })) {
        fail("the corbaname URL made of parsed parts, \"" + text + "\", does not parse");
    }
    check(sameCorbaloc(url.context, again.context) && again.stringName == url.stringName,
          "\"" + text + "\" parses to other parts");
}

}  // namespace fuzz
