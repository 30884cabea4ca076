#include "naming/locate/name_server_addresses.hpp"

namespace quorvel::naming {

std::string nameServerAddress(const std::string& version, const std::string& host,
                              const std::string& port, bool tls) {
    const std::string protocol = tls ? "ssliop:" : ":";
    std::string address = version == "1.0" ? protocol + host : protocol + version + "@" + host;
    if (!port.empty() && (tls || port != "2809")) {
        address += ":" + port;
    }
    return address;
}

std::string toUrlAddress(const std::string& host, const std::string& port) {
    return ":" + host + ":" + port;
}

}  // namespace quorvel::naming
