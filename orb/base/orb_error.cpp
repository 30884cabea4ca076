// OrbError, the user exception wrapper and the joining rule of addInfos.
#include "orb/base/orb_error.hpp"

#include "orb/base/orb_interfaces.hpp"
#include "orb/base/orb_wire_text.hpp"

#include <cstdio>
#include <utility>

namespace quorvel::orb {

std::string orbHexText(uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(value));
    return buffer;
}

void orbJoinInfos(std::string& source, std::string& postOrDescription, const std::string& label,
                  const std::string& post) {
    if (source.empty()) {
        source = label;
    } else if (!label.empty()) {
        source = label + ": " + source;
    }
    if (!post.empty()) {
        postOrDescription += ", " + escapedControlText(post);
    }
}

// Descriptions may quote what a peer sent; no control character or line
// break of it reaches a message box or the log.
OrbError::OrbError(int32_t number, std::string source, std::string description)
    : number_(number), source_(std::move(source)), description_(escapedControlText(description)) {}

void OrbError::addInfos(const std::string& label, const std::string& post) {
    orbJoinInfos(source_, description_, label, post);
}

std::exception_ptr OrbError::copy() const { return std::make_exception_ptr(*this); }

const char* OrbError::what() const noexcept {
    try {
        const std::string source = this->source();
        const std::string description = this->description();
        what_ = source.empty() ? description : source + ": " + description;
    } catch (...) {
        // what() must not throw (a user exception's Source() may); say so.
        return "OrbError: the error text could not be built";
    }
    return what_.c_str();
}

OrbUserException::OrbUserException(std::shared_ptr<cOrbException> exception)
    : OrbError(OrbErrorNumber::kUserException, {}, {}), exception_(std::move(exception)) {}

std::string OrbUserException::source() const {
    return exception_ ? exception_->Source() : std::string();
}

std::string OrbUserException::description() const {
    return exception_ ? exception_->Description() : std::string();
}

void OrbUserException::addInfos(const std::string& label, const std::string& post) {
    if (exception_) {
        exception_->addInfos(label, post);
    }
}

std::exception_ptr OrbUserException::copy() const { return std::make_exception_ptr(*this); }

}  // namespace quorvel::orb
