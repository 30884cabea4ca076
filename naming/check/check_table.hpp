// The checks, in the order a run takes them: each a small function with a
// stable id and a title. The CLI's README lists every id with what it
// sends and what it expects.
#pragma once

#include "naming/check/check_report.hpp"

#include <span>

namespace quorvel::naming::check {

class CheckScope;

struct Check {
    const char* id;
    const char* title;
    CheckOutcome (*run)(CheckScope& scope);
};

std::span<const Check> checkTable();
// The check of this id; nullptr when there is none.
const Check* findCheck(const std::string& id);

}  // namespace quorvel::naming::check
