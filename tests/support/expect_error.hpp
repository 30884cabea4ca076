// Running code that must fail and taking hold of what it raised, so that
// the test can check the exception's fields.
#pragma once

#include "orb/base/orb_system_exception.hpp"

#include <optional>
#include <type_traits>
#include <utility>

namespace quorvel::test {

// Runs f; gives what project makes of the exception of type E that f
// raised, or nullopt when f returned. project sees the exception as
// caught, with its dynamic type. Exceptions of other types pass through
// and fail the test.
template <typename E, typename F, typename Project>
[[nodiscard]] auto errorOf(F&& f, Project&& project)
    -> std::optional<std::invoke_result_t<Project, const E&>> {
    try {
        std::forward<F>(f)();
    } catch (const E& error) {
        return std::forward<Project>(project)(error);
    }
    return std::nullopt;
}

// Runs f; gives a copy of the exception of type E that f raised, or
// nullopt when f returned.
template <typename E = orb::OrbSystemException, typename F>
[[nodiscard]] std::optional<E> errorOf(F&& f) {
    return errorOf<E>(std::forward<F>(f), [](const E& error) { return error; });
}

}  // namespace quorvel::test
