#include "tests/support/temp_folder.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <stdlib.h>

namespace quorvel::test {

TempFolder::TempFolder() {
    const std::string pattern =
        (std::filesystem::temp_directory_path() / "quorvel-test-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("TempFolder: cannot make " + pattern + ": " +
                                 std::strerror(errno));
    }
    path_ = buffer.data();
}

TempFolder::~TempFolder() {
    std::error_code ignored;  // a folder left behind must not end the test run
    std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::file(const std::string& name) const {
    return (std::filesystem::path(path_) / name).string();
}

}  // namespace quorvel::test
