#include "naming/cli/cli_target.hpp"

#include "naming/locate/name_server_addresses.hpp"
#include "naming/locate/nm_service_locator.hpp"
#include "orb/api/orb_url.hpp"

#include <charconv>
#include <cstdlib>
#include <utility>

namespace quorvel::naming::cli {

namespace {

constexpr const char* kDefaultTarget = "localhost:2809";

void checkPort(const std::string& port) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (port.empty() || error != std::errc() || end != port.data() + port.size() || value == 0 ||
        value > 65535) {
        throw CliUsageError("\"" + port + "\" is not a port number");
    }
}

// host and port of "host", "host:port", "[v6]" or "[v6]:port"; a bare v6
// address (two colons or more) gets its brackets.
std::pair<std::string, std::string> hostAndPort(const std::string& target) {
    std::string host = target;
    std::string port = "2809";
    if (!target.empty() && target.front() == '[') {
        const size_t close = target.find(']');
        if (close == std::string::npos) {
            throw CliUsageError("\"" + target + "\" lacks the closing \"]\"");
        }
        host = target.substr(0, close + 1);
        const std::string rest = target.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') throw CliUsageError("\"" + target + "\" is no host");
            port = rest.substr(1);
        }
    } else if (const size_t colon = target.find(':'); colon != std::string::npos) {
        if (target.find(':', colon + 1) != std::string::npos) {
            host = "[" + target + "]";
        } else {
            host = target.substr(0, colon);
            port = target.substr(colon + 1);
        }
    }
    if (host.empty() || host == "[]") throw CliUsageError("no host in \"" + target + "\"");
    checkPort(port);
    return {host, port};
}

}  // namespace

NameServerTarget nameServerTarget(const std::string& target, const std::string& giop) {
    if (orb::startsWithIgnoringCase(target, "IOR:") ||
        orb::startsWithIgnoringCase(target, "corbaname:")) {
        return {target, ""};
    }
    if (orb::startsWithIgnoringCase(target, "corbaloc:")) {
        // The addresses hold no "/": the first one starts the key.
        const size_t slash = target.find('/');
        if (slash != std::string::npos && target.substr(slash + 1) == "NameService") {
            return {target, target.substr(0, slash) + "/INIT"};
        }
        return {target, ""};
    }
    const auto [host, port] = hostAndPort(target);
    const std::string address = nameServerAddress(giop, host, port);
    return {nameServiceUrlAt(address), initUrlAt(address)};
}

std::string chosenTarget(const std::string& option) {
    if (!option.empty()) return option;
    if (const char* fromEnvironment = std::getenv("QUORVEL_NS");
        fromEnvironment && *fromEnvironment) {
        return fromEnvironment;
    }
    return kDefaultTarget;
}

}  // namespace quorvel::naming::cli
