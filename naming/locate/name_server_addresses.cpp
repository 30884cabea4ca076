#include "naming/locate/name_server_addresses.hpp"

namespace quorvel::naming {

std::string nameServerAddress(const std::string& version, const std::string& host,
                              const std::string& port) {
    std::string address = version == "1.0" ? ":" + host : ":" + version + "@" + host;
    if (port != "2809" && !port.empty()) {
        address += ":" + port;
    }
    return address;
}

std::string toUrlAddress(const std::string& host, const std::string& port) {
    return ":" + host + ":" + port;
}

}  // namespace quorvel::naming
