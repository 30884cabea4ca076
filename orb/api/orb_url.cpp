// corbaloc and corbaname URLs, and the %-escaping of object keys.
#include "orb/api/orb_url.hpp"

#include "orb/base/orb_system_exception.hpp"
#include "orb/base/orb_wire_text.hpp"

#include <cstdio>
#include <optional>

namespace quorvel::orb {

namespace {

constexpr std::string_view kCorbalocPrefix = "corbaloc:";
constexpr std::string_view kCorbanamePrefix = "corbaname:";
constexpr std::string_view kDefaultNamingKey = "NameService";
constexpr std::string_view kSsliopPrefix = "ssliop:";

[[noreturn]] void throwBadUrl(const std::string& detail) {
    throwSystemException(SystemExceptionKind::BAD_PARAM, OrbMinor::kBadUrl, CompletionStatus::No,
                         detail);
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Characters that escapeUrlOctets leaves as they are.
bool isUnreserved(uint8_t c) {
    if (c >= 0x80) return false;
    const char ch = static_cast<char>(c);
    if (isAlpha(ch) || isDigit(ch)) return true;
    constexpr std::string_view kMarks = ";:@&=+$,-_.!~*'()";
    return kMarks.find(ch) != std::string_view::npos;
}

// A character of a URL in a description: itself when printable, else its code.
std::string describeChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7f) return std::string("'") + c + "'";
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", u);
    return buf;
}

// Host names and IPv4 addresses: letters, digits, '-', '.' and '_'. Gives
// the first character outside them.
std::optional<char> nameHostFault(std::string_view host) {
    for (char c : host) {
        if (!(isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_')) return c;
    }
    return std::nullopt;
}

// IPv6 addresses: hex digits, ':' and '.' (an embedded IPv4 address), then
// an optional "%zone". Gives the first character outside them.
std::optional<char> ipv6HostFault(std::string_view host) {
    const size_t percent = host.find('%');
    for (size_t i = 0; i < host.size(); ++i) {
        const char c = host[i];
        const bool ok = i < percent ? (hexValue(c) >= 0 || c == ':' || c == '.')
                                    : (i == percent || isAlpha(c) || isDigit(c) || c == '-' ||
                                       c == '.' || c == '_' || c == '~');
        if (!ok) return c;
    }
    return std::nullopt;
}

// Decodes %XX escapes; on a malformed one returns its offset in text.
std::vector<uint8_t> unescapeOctets(std::string_view text, std::optional<size_t>& badAt) {
    std::vector<uint8_t> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '%') {
            out.push_back(static_cast<uint8_t>(c));
            continue;
        }
        const int hi = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
        const int lo = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
        if (hi < 0 || lo < 0) {
            badAt = i;
            return {};
        }
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
        i += 2;
    }
    return out;
}

// Parses one URL of either kind; `kind` ("corbaloc" or "corbaname") names
// it in error descriptions.
class UrlParser {
public:
    UrlParser(const std::string& url, const char* kind, const std::string& defaultHost,
              uint16_t defaultPort)
        : url_(url), kind_(kind), defaultHost_(defaultHost), defaultPort_(defaultPort) {}

    [[noreturn]] void fail(const std::string& what) const {
        throwBadUrl(std::string(kind_) + " URL \"" + url_ + "\": " + what);
    }

    std::vector<CorbalocAddress> parseAddressList(std::string_view list) const {
        if (list.empty()) fail("gives no address");
        std::vector<CorbalocAddress> addresses;
        size_t begin = 0;
        while (true) {
            const size_t comma = list.find(',', begin);
            const std::string_view one =
                list.substr(begin, comma == std::string_view::npos ? std::string_view::npos
                                                                   : comma - begin);
            addresses.push_back(parseAddress(one));
            if (comma == std::string_view::npos) break;
            begin = comma + 1;
        }
        return addresses;
    }

    std::vector<uint8_t> unescape(std::string_view text, const char* part) const {
        std::optional<size_t> badAt;
        std::vector<uint8_t> octets = unescapeOctets(text, badAt);
        if (badAt) {
            fail(std::string("the ") + part + " holds a malformed escape \"" +
                 std::string(text.substr(*badAt, 3)) +
                 "\"; '%' must be followed by two hex digits");
        }
        return octets;
    }

private:
    CorbalocAddress parseAddress(std::string_view addr) const {
        if (addr.empty()) fail("has an empty address in its address list");
        if (startsWithIgnoringCase(addr, "iiop:")) return parseIiopAddress(addr.substr(5), false);
        if (startsWithIgnoringCase(addr, kSsliopPrefix)) {
            return parseIiopAddress(addr.substr(kSsliopPrefix.size()), true);
        }
        if (addr.front() == ':') return parseIiopAddress(addr.substr(1), false);
        const size_t colon = addr.find(':');
        const std::string_view protocol = addr.substr(0, colon);
        std::string lower;
        for (char c : protocol) lower += lowerAscii(c);
        if (lower == "rir") {
            fail(std::string(kind_) +
                 ":rir is not supported: this ORB resolves no initial references");
        }
        if (colon == std::string_view::npos) {
            fail("address \"" + std::string(addr) + "\" names no protocol (\"iiop:\" or \":\")");
        }
        fail("protocol \"" + std::string(protocol) + "\" is not supported (only iiop and ssliop)");
    }

    CorbalocAddress parseIiopAddress(std::string_view text, bool tls) const {
        CorbalocAddress address;
        address.tls = tls;
        const std::string_view whole = text;
        const size_t at = text.find('@');
        if (at != std::string_view::npos) {
            parseVersion(text.substr(0, at), address);
            text = text.substr(at + 1);
        }

        std::string_view host;
        std::optional<std::string_view> port;
        if (!text.empty() && text.front() == '[') {
            const size_t close = text.find(']');
            if (close == std::string_view::npos) {
                fail("IPv6 address \"" + std::string(text) + "\" lacks its closing ']'");
            }
            host = text.substr(1, close - 1);
            checkIpv6Host(host);
            const std::string_view rest = text.substr(close + 1);
            if (!rest.empty()) {
                if (rest.front() != ':') {
                    fail("\"" + std::string(rest) +
                         "\" follows the IPv6 address; expected ':' and a port");
                }
                port = rest.substr(1);
            }
        } else {
            const size_t colon = text.find(':');
            if (colon != std::string_view::npos &&
                text.find(':', colon + 1) != std::string_view::npos) {
                fail("address \"" + std::string(text) +
                     "\" holds more than one ':'; an IPv6 address goes in brackets, as in [::1]");
            }
            host = text.substr(0, colon);
            if (colon != std::string_view::npos) port = text.substr(colon + 1);
            checkNameHost(host);
        }

        address.host = host.empty() ? defaultHost_ : std::string(host);
        if (tls && (!port || port->empty())) {
            fail("ssliop address \"" + std::string(whole) +
                 "\" needs a port: TLS has no default port");
        }
        address.port = (!port || port->empty()) ? defaultPort_ : parsePort(*port);
        return address;
    }

    void parseVersion(std::string_view text, CorbalocAddress& address) const {
        const size_t dot = text.find('.');
        const std::string_view major = text.substr(0, dot);
        const std::string_view minor =
            dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
        const auto number = [](std::string_view digits) -> std::optional<unsigned> {
            if (digits.empty() || digits.size() > 3) return std::nullopt;
            unsigned value = 0;
            for (char c : digits) {
                if (!isDigit(c)) return std::nullopt;
                value = value * 10 + static_cast<unsigned>(c - '0');
            }
            return value;
        };
        const auto majorValue = number(major);
        const auto minorValue = number(minor);
        if (!majorValue || !minorValue) {
            fail("version \"" + std::string(text) + "\" is not of the form major.minor");
        }
        if (*majorValue != 1 || *minorValue > 255) {
            fail("IIOP version " + std::string(text) + " is not supported (only 1.x)");
        }
        address.major = 1;
        address.minor = static_cast<uint8_t>(*minorValue);
    }

    uint16_t parsePort(std::string_view text) const {
        unsigned long value = 0;
        for (char c : text) {
            if (!isDigit(c)) fail("port \"" + std::string(text) + "\" is not a decimal number");
            value = value * 10 + static_cast<unsigned long>(c - '0');
            if (value > 65535)
                fail("port \"" + std::string(text) + "\" is out of range (0 to 65535)");
        }
        return static_cast<uint16_t>(value);
    }

    void checkNameHost(std::string_view host) const {
        if (const auto c = nameHostFault(host)) {
            fail("host \"" + std::string(host) + "\" holds the character " + describeChar(*c));
        }
    }

    void checkIpv6Host(std::string_view host) const {
        if (host.find(':') == std::string_view::npos) {
            fail("\"[" + std::string(host) + "]\" is not an IPv6 address");
        }
        if (const auto c = ipv6HostFault(host)) {
            fail("IPv6 address \"" + std::string(host) + "\" holds the character " +
                 describeChar(*c));
        }
    }

    const std::string& url_;
    const char* kind_;
    const std::string& defaultHost_;
    uint16_t defaultPort_;
};

}  // namespace

CorbalocUrl parseCorbaloc(const std::string& url, const std::string& defaultHost,
                          uint16_t defaultPort) {
    if (!startsWithIgnoringCase(url, kCorbalocPrefix)) {
        throwBadUrl("\"" + url + "\" is not a corbaloc URL (it must start with \"corbaloc:\")");
    }
    const UrlParser parser(url, "corbaloc", defaultHost, defaultPort);
    const std::string_view rest = std::string_view(url).substr(kCorbalocPrefix.size());
    const size_t slash = rest.find('/');
    CorbalocUrl result;
    result.addresses = parser.parseAddressList(rest.substr(0, slash));
    if (slash != std::string_view::npos) {
        result.key = parser.unescape(rest.substr(slash + 1), "object key");
    }
    return result;
}

CorbanameUrl parseCorbaname(const std::string& url, const std::string& defaultHost,
                            uint16_t defaultPort) {
    if (!startsWithIgnoringCase(url, kCorbanamePrefix)) {
        throwBadUrl("\"" + url + "\" is not a corbaname URL (it must start with \"corbaname:\")");
    }
    const UrlParser parser(url, "corbaname", defaultHost, defaultPort);
    std::string_view rest = std::string_view(url).substr(kCorbanamePrefix.size());

    CorbanameUrl result;
    const size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
        const std::vector<uint8_t> name = parser.unescape(rest.substr(hash + 1), "string name");
        result.stringName.assign(name.begin(), name.end());
        rest = rest.substr(0, hash);
    }
    const size_t slash = rest.find('/');
    result.context.addresses = parser.parseAddressList(rest.substr(0, slash));
    if (slash != std::string_view::npos) {
        result.context.key = parser.unescape(rest.substr(slash + 1), "object key");
    }
    if (result.context.key.empty()) {
        result.context.key.assign(kDefaultNamingKey.begin(), kDefaultNamingKey.end());
    }
    return result;
}

std::string formatCorbalocAddress(const CorbalocAddress& address) {
    // A host that the URL cannot carry would name another object (an empty
    // one the default host), so it is refused.
    const bool v6 = address.host.find(':') != std::string::npos;
    const std::optional<char> fault =
        v6 ? ipv6HostFault(address.host) : nameHostFault(address.host);
    if (address.host.empty() || fault) {
        const std::string why = address.host.empty()
                                    ? "names no host"
                                    : "names the host \"" + shownWireText(address.host) +
                                          "\", which holds the character " + describeChar(*fault);
        throwSystemException(SystemExceptionKind::INV_OBJREF, OrbMinor::kBadUrl,
                             CompletionStatus::No,
                             "the reference " + why + ", which a corbaloc URL cannot carry");
    }
    // Appended piece by piece: GCC 12 takes "[" + host + "]" for an
    // overlapping copy when optimising.
    std::string text = address.tls ? std::string(kSsliopPrefix) : std::string(":");
    if (address.major != 1 || address.minor != 0) {
        text += std::to_string(address.major);
        text += '.';
        text += std::to_string(address.minor);
        text += '@';
    }
    if (v6) text += '[';
    text += address.host;
    if (v6) text += ']';
    text += ':';
    text += std::to_string(address.port);
    return text;
}

std::string escapeUrlOctets(const std::vector<uint8_t>& octets) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(octets.size());
    for (uint8_t c : octets) {
        if (isUnreserved(c)) {
            text += static_cast<char>(c);
        } else {
            text += '%';
            text += kHex[c >> 4];
            text += kHex[c & 0x0f];
        }
    }
    return text;
}

std::vector<uint8_t> unescapeUrlOctets(std::string_view text) {
    std::optional<size_t> badAt;
    std::vector<uint8_t> octets = unescapeOctets(text, badAt);
    if (badAt) {
        throwBadUrl("malformed escape \"" + std::string(text.substr(*badAt, 3)) +
                    "\" at position " + std::to_string(*badAt) + " of \"" + std::string(text) +
                    "\"; '%' must be followed by two hex digits");
    }
    return octets;
}

}  // namespace quorvel::orb
