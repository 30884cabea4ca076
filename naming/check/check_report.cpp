#include "naming/check/check_report.hpp"

#include <algorithm>

namespace quorvel::naming::check {

const char* verdictText(Verdict verdict) {
    switch (verdict) {
    case Verdict::Pass: return "PASS";
    case Verdict::Fail: return "FAIL";
    case Verdict::Info: return "INFO";
    case Verdict::Skip: return "SKIP";
    }
    return "?";
}

namespace {

std::string sentGotExpected(const std::string& sent, const std::string& got,
                            const std::string& expected) {
    return "sent " + sent + "; got " + got + "; expected " + expected;
}

}  // namespace

CheckOutcome passed() { return {}; }

CheckOutcome passed(const std::string& detail) { return {Verdict::Pass, detail}; }

CheckOutcome failed(const std::string& sent, const std::string& got, const std::string& expected) {
    return {Verdict::Fail, sentGotExpected(sent, got, expected)};
}

CheckOutcome informed(const std::string& sent, const std::string& got,
                      const std::string& expected) {
    return {Verdict::Info, sentGotExpected(sent, got, expected)};
}

CheckOutcome skipped(const std::string& reason) { return {Verdict::Skip, reason}; }

size_t CheckReport::count(Verdict verdict) const {
    return static_cast<size_t>(
        std::count_if(results.begin(), results.end(),
                      [&](const CheckResult& r) { return r.verdict == verdict; }));
}

}  // namespace quorvel::naming::check
