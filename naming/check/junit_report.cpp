#include "naming/check/junit_report.hpp"

#include "naming/check/xml_text.hpp"

#include <cstdio>

namespace quorvel::naming::check {

namespace {

constexpr const char* kSuiteName = "quorvel-check";

// Milliseconds as the seconds of a time attribute: "0.004".
std::string seconds(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", ms / 1000.0);
    return text;
}

// The id's group as the test's class: "quorvel-check.race".
std::string className(const std::string& id) {
    return std::string(kSuiteName) + "." + id.substr(0, id.find('.'));
}

std::string attribute(const char* name, const std::string& value) {
    return std::string(" ") + name + "=\"" + xmlText(value) + "\"";
}

std::string testcase(const CheckResult& result) {
    std::string xml = "    <testcase" + attribute("name", result.id) +
                      attribute("classname", className(result.id)) +
                      attribute("time", seconds(result.ms));
    switch (result.verdict) {
    case Verdict::Pass:
        if (result.detail.empty()) return xml + "/>\n";
        return xml + ">\n      <system-out>" + xmlText(result.detail) +
               "</system-out>\n    </testcase>\n";
    case Verdict::Info:
        return xml + ">\n      <system-out>" + xmlText("INFO: " + result.detail) +
               "</system-out>\n    </testcase>\n";
    case Verdict::Skip:
        return xml + ">\n      <skipped" + attribute("message", result.detail) +
               "/>\n    </testcase>\n";
    case Verdict::Fail:
        return xml + ">\n      <failure" + attribute("message", result.title) +
               attribute("type", "FAIL") + ">" + xmlText(result.detail) +
               "</failure>\n    </testcase>\n";
    }
    return xml + "/>\n";
}

}  // namespace

std::string junitReport(const CheckReport& report, const JunitProperties& properties) {
    double ms = 0;
    for (const CheckResult& result : report.results) ms += result.ms;
    const std::string counts = attribute("tests", std::to_string(report.results.size())) +
                               attribute("failures", std::to_string(report.count(Verdict::Fail))) +
                               attribute("errors", "0") +
                               attribute("skipped", std::to_string(report.count(Verdict::Skip))) +
                               attribute("time", seconds(ms));
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += "<testsuites" + attribute("name", kSuiteName) + counts + ">\n";
    xml += "  <testsuite" + attribute("name", kSuiteName) + counts + ">\n";
    xml += "    <properties>\n";
    for (const auto& [name, value] : properties) {
        xml += "      <property" + attribute("name", name) + attribute("value", value) + "/>\n";
    }
    xml += "    </properties>\n";
    for (const CheckResult& result : report.results) xml += testcase(result);
    xml += "  </testsuite>\n</testsuites>\n";
    return xml;
}

}  // namespace quorvel::naming::check
