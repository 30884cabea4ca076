#include "naming/check/check_names.hpp"

#include <cctype>
#include <cstring>

namespace quorvel::naming::check {

bool isUrlSafe(unsigned char c) {
    return std::isalnum(c) != 0 || (c != 0 && std::strchr(";/:?@&=+$,-_.!~*'()", c) != nullptr);
}

bool unescapeUrl(const std::string& text, std::string& octets) {
    octets.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            octets += text[i];
            continue;
        }
        if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            return false;
        }
        octets += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
    }
    return true;
}

}  // namespace quorvel::naming::check
