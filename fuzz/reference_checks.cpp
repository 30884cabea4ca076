#include "fuzz/reference_checks.hpp"

#include "fuzz/fuzz_support.hpp"
#include "orb/api/orb_object_ref.hpp"
#include "orb/cdr/orb_codeset.hpp"
#include "orb/giop/orb_ior_security.hpp"

#include <optional>
#include <string>

namespace quorvel::fuzz {

namespace {

bool sameProfile(const orb::IiopProfile& a, const orb::IiopProfile& b) {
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

bool sameAddress(const orb::CorbalocAddress& a, const orb::CorbalocAddress& b) {
    return a.major == b.major && a.minor == b.minor && a.host == b.host && a.port == b.port &&
           a.tls == b.tls;
}

// The security components decode or raise MARSHAL; the route of a profile
// that requires TLS holds no plain endpoint, whatever the user gave.
void checkSecurity(const orb::IiopProfile& profile) {
    for (const orb::TaggedComponent& component : profile.components) {
        if (component.tag == orb::kTagSslSecTrans) {
            orb::SslSecTrans ssl;
            if (!succeeds({orb::SystemExceptionKind::MARSHAL},
                          [&] { ssl = orb::decodeSslSecTrans(component.data); })) {
                continue;
            }
            check(orb::decodeSslSecTrans(orb::encodeSslSecTrans(ssl).data) == ssl,
                  "a TAG_SSL_SEC_TRANS component changed through encode and decode");
            orb::formatAssociationOptions(ssl.targetRequires);
        } else if (component.tag == orb::kTagCsiSecMechList) {
            succeeds({orb::SystemExceptionKind::MARSHAL},
                     [&] { orb::decodeCsiSecMechList(component.data); });
        }
    }
    for (const bool anchors : {false, true}) {
        orb::ProfileRoute route;
        if (!succeeds({orb::SystemExceptionKind::MARSHAL},
                      [&] { route = orb::routeProfile(profile, anchors); })) {
            return;
        }
        check(!route.reason.empty(), "a route without its reason");
        for (const orb::RoutedEndpoint& endpoint : route.endpoints) {
            check(endpoint.tls || !route.tlsRequired, "a route that requires TLS goes plain");
        }
    }
}

std::string addressList(const std::vector<orb::CorbalocAddress>& addresses) {
    std::string text;
    for (const orb::CorbalocAddress& address : addresses) {
        if (!text.empty()) text += ',';
        text += orb::formatCorbalocAddress(address);
    }
    return text;
}

// corbalocAddress() and corbalocKey() of a reference, joined into a URL
// that must name address and key. The reference may have no address that
// corbaloc can carry (none: no address calls would go to), or security
// components that do not decode; then it must say so with an error.
void checkShownCorbaloc(orb::OrbObjectRef& ref, const std::optional<orb::CorbalocAddress>& address,
                        const std::vector<uint8_t>& key) {
    std::string shownAddress;
    std::string shownKey;
    const bool shown =
        succeeds({orb::SystemExceptionKind::INV_OBJREF, orb::SystemExceptionKind::BAD_PARAM,
                  orb::SystemExceptionKind::MARSHAL},
                 [&] {
                     shownAddress = ref.corbalocAddress();
                     shownKey = ref.corbalocKey();
                 });
    if (!shown) return;
    check(address.has_value(), "corbalocAddress shows an address that no call would go to");
    const std::string url = "corbaloc:" + shownAddress + "/" + shownKey;
    orb::CorbalocUrl parsed;
    if (!succeeds({orb::SystemExceptionKind::BAD_PARAM},
                  [&] { parsed = orb::parseCorbaloc(url); })) {
        fail("corbalocAddress and corbalocKey give \"" + url + "\", which does not parse");
    }
    check(parsed.addresses.size() == 1 && sameAddress(parsed.addresses.front(), *address) &&
              parsed.key == key,
          "\"" + url + "\" names another address or key than the reference");
}

// The "IOR:" text is an ISO-8859-1 encapsulation: a type id read from a
// UTF-8 stream may hold characters that it cannot carry, and then making
// the text must fail with DATA_CONVERSION.
bool textCanCarry(const orb::Ior& ior) {
    try {
        orb::encodeChars(ior.typeId, orb::CharCodeSet::Latin1);
        return true;
    } catch (const orb::OrbSystemException& e) {
        if (e.kind() != orb::SystemExceptionKind::DATA_CONVERSION) throw;
        return false;
    }
}

// The "IOR:" text of ior, checked: absent when the text cannot carry it.
std::optional<std::string> iorText(const orb::Ior& ior) {
    if (textCanCarry(ior)) return orb::iorToString(ior);
    if (succeeds({orb::SystemExceptionKind::DATA_CONVERSION}, [&] { orb::iorToString(ior); })) {
        fail("an IOR whose type id ISO-8859-1 cannot carry became text");
    }
    return std::nullopt;
}

}  // namespace

bool sameIor(const orb::Ior& a, const orb::Ior& b) {
    if (a.typeId != b.typeId || a.profiles.size() != b.profiles.size()) return false;
    for (size_t i = 0; i < a.profiles.size(); ++i) {
        if (a.profiles[i].tag != b.profiles[i].tag || a.profiles[i].data != b.profiles[i].data) {
            return false;
        }
    }
    return true;
}

bool sameCorbaloc(const orb::CorbalocUrl& a, const orb::CorbalocUrl& b) {
    if (a.key != b.key || a.addresses.size() != b.addresses.size()) return false;
    for (size_t i = 0; i < a.addresses.size(); ++i) {
        if (!sameAddress(a.addresses[i], b.addresses[i])) return false;
    }
    return true;
}

void checkIor(const orb::Ior& ior, orb::CharCodeSet readWith) {
    std::optional<orb::IiopProfile> profile;
    succeeds({}, [&] {
        profile = ior.iiopProfile();
        check(profile.has_value() == ior.iiopProfileIndex().has_value(),
              "iiopProfile and iiopProfileIndex disagree");
        if (!profile) return;
        profile->charCodeSets();
        profile->alternateEndpoints();
        checkSecurity(*profile);
        const orb::IiopProfile again = orb::decodeIiopProfile(orb::encodeIiopProfile(*profile));
        check(sameProfile(*profile, again), "an IIOP profile changed through encode and decode");
    });

    succeeds({}, [&] {
        orb::OrbStream out = orb::OrbStream::encapsulation(orb());
        out.setCharCodeSet(readWith);
        orb::writeIor(out, ior);
        orb::OrbStream in = readerOf(out);
        check(sameIor(orb::readIor(in), ior), "an IOR changed through writeIor and readIor");
        check(in.remaining() == 0, "readIor left octets of what writeIor wrote");
        const std::optional<std::string> text = iorText(ior);
        if (text) {
            check(sameIor(orb::iorFromString(*text), ior),
                  "an IOR changed through its \"IOR:\" text");
        }
    });
}

void checkIorObject(const std::shared_ptr<orb::cOrbObject>& object, const orb::Ior& ior) {
    check(object != nullptr, "a reference that is not nil gave no object");
    const std::shared_ptr<orb::OrbObjectRef> ref = object->getObjRef();
    check(ref != nullptr, "an object from a reference holds no reference");
    check(object->getId() == ior.typeId && ref->typeId() == ior.typeId,
          "the object's type id is not the reference's");
    succeeds({}, [&] {
        check(sameIor(ref->toIor(), ior), "toIor gives another IOR than the one read");
        const std::optional<std::string> text = iorText(ior);
        if (text) {
            check(ref->toString() == *text, "toString gives another text");
        } else if (succeeds({orb::SystemExceptionKind::DATA_CONVERSION},
                            [&] { ref->toString(); })) {
            fail("toString made text of an IOR that the text cannot carry");
        }
    });
    const std::optional<orb::IiopProfile> profile = ior.iiopProfile();
    if (!profile) return;
    // The address shown is the first that calls go to (the ORB here is
    // given no trust anchors): a TLS-only reference's SSL port.
    std::optional<orb::CorbalocAddress> address;
    orb::ProfileRoute route;
    if (succeeds({orb::SystemExceptionKind::MARSHAL},
                 [&] { route = orb::routeProfile(*profile, false); }) &&
        !route.endpoints.empty()) {
        address.emplace();
        address->major = profile->major;
        address->minor = profile->minor;
        address->host = route.endpoints.front().endpoint.host;
        address->port = route.endpoints.front().endpoint.port;
        address->tls = route.endpoints.front().tls;
    }
    checkShownCorbaloc(*ref, address, profile->objectKey);
}

void checkCorbalocObject(const std::shared_ptr<orb::cOrbObject>& object,
                         const orb::CorbalocUrl& url) {
    check(object != nullptr, "a corbaloc URL gave no object");
    const std::shared_ptr<orb::OrbObjectRef> ref = object->getObjRef();
    check(ref != nullptr, "an object from a corbaloc URL holds no reference");
    check(ref->typeId().empty(), "a corbaloc reference has a type id");
    orb::Ior ior;
    succeeds({}, [&] { ior = ref->toIor(); });
    check(ior.profiles.size() == url.addresses.size(),
          "a corbaloc reference's IOR has another number of profiles than addresses");
    checkIor(ior, orb::CharCodeSet::Latin1);
    checkShownCorbaloc(*ref, url.addresses.front(), url.key);
}

void checkCorbalocRoundTrip(const orb::CorbalocUrl& url) {
    const std::string text =
        "corbaloc:" + addressList(url.addresses) + "/" + orb::escapeUrlOctets(url.key);
    orb::CorbalocUrl again;
    if (!succeeds({orb::SystemExceptionKind::BAD_PARAM},
                  [&] { again = orb::parseCorbaloc(text); })) {
        fail("the corbaloc URL made of parsed parts, \"" + text + "\", does not parse");
    }
    check(sameCorbaloc(url, again), "\"" + text + "\" parses to other parts");
}

void checkCorbanameRoundTrip(const orb::CorbanameUrl& url) {
    const std::vector<uint8_t> name(url.stringName.begin(), url.stringName.end());
    const std::string text = "corbaname:" + addressList(url.context.addresses) + "/" +
                             orb::escapeUrlOctets(url.context.key) + "#" +
                             orb::escapeUrlOctets(name);
    orb::CorbanameUrl again;
    if (!succeeds({orb::SystemExceptionKind::BAD_PARAM},
                  [&] { again = orb::parseCorbaname(text); })) {
        fail("the corbaname URL made of parsed parts, \"" + text + "\", does not parse");
    }
    check(sameCorbaloc(url.context, again.context) && again.stringName == url.stringName,
          "\"" + text + "\" parses to other parts");
}

}  // namespace quorvel::fuzz
