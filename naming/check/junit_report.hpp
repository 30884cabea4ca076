// A run's report as JUnit XML, as CI systems read it (Jenkins, GitLab,
// GitHub's test reporters): one testsuite "quorvel-check" with the server
// in its properties, one testcase per check with its time. FAIL is a
// failure with the detail, SKIP skipped with its reason, PASS and INFO
// pass, INFO with its detail in system-out. Valid against the schema in
// tests/cli/junit.xsd.
#pragma once

#include "naming/check/check_report.hpp"

#include <string>
#include <utility>
#include <vector>

namespace quorvel::naming::check {

// Name and value of each property of the suite, in this order.
using JunitProperties = std::vector<std::pair<std::string, std::string>>;

// The whole document, ending with a line end.
std::string junitReport(const CheckReport& report, const JunitProperties& properties);

}  // namespace quorvel::naming::check
