#include "tests/support/restart_request.hpp"

#include <filesystem>

namespace quorvel::test {

RestartRequest::RestartRequest(const std::string& folder) : file_(folder + "/restart-asked") {}

std::string RestartRequest::command() const {
    const std::string file = "'" + file_ + "'";
    // 1,000 looks 10 ms apart.
    return "touch " + file + " && i=0 && while [ -e " + file +
           " ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i + 1)); done && [ ! -e " + file + " ]";
}

bool RestartRequest::asked() const {
    std::error_code error;
    return std::filesystem::exists(file_, error);
}

void RestartRequest::answer() const {
    std::error_code error;
    std::filesystem::remove(file_, error);
}

}  // namespace quorvel::test
