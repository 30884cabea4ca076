// Checking the OrbError that a member of the naming types raised.
#pragma once

#include "tests/support/expect_error.hpp"

#include "orb/base/orb_error.hpp"
#include "orb/base/orb_system_exception.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>

namespace quorvel::test {

inline const int32_t kBadParam = orb::systemExceptionNumber(orb::SystemExceptionKind::BAD_PARAM);
inline const int32_t kMarshal = orb::systemExceptionNumber(orb::SystemExceptionKind::MARSHAL);

// Runs f, which must raise an OrbError with this number and source; a
// bound message, when given, must stand alone at the end of the text.
template <typename F>
void expectFailure(F&& f, int32_t number, const std::string& source,
                   const std::string& message = {}) {
    const auto error = errorOf<orb::OrbError>(std::forward<F>(f), [](const orb::OrbError& e) {
        return std::make_tuple(e.number(), e.source(), e.description());
    });
    ASSERT_TRUE(error.has_value()) << "no OrbError was raised";
    const auto& [errorNumber, errorSource, description] = *error;
    EXPECT_EQ(errorNumber, number) << description;
    EXPECT_EQ(errorSource, source);
    if (!message.empty()) {
        EXPECT_TRUE(description.ends_with(", " + message)) << description;
    }
}

}  // namespace quorvel::test
