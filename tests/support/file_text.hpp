// The whole text of a file, for tests that check what was written.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace quorvel::test {

inline std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace quorvel::test
