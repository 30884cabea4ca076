#include "naming/check/listing_mismatch.hpp"

#include <cstddef>

namespace quorvel::naming::check {

namespace {

// How many differences a mismatch names before "...".
constexpr size_t kShownDifferences = 3;

}  // namespace

std::string listingMismatch(const std::vector<harness::SeenBinding>& listed,
                            const std::map<std::string, int32_t>& expected) {
    std::map<std::string, size_t> times;
    std::map<std::string, int32_t> types;
    for (const harness::SeenBinding& binding : listed) {
        const std::string key = formatStringName(binding.component);
        ++times[key];
        types[key] = binding.type;
    }
    std::vector<std::string> differences;
    for (const auto& [key, type] : expected) {
        const auto found = times.find(key);
        if (found == times.end()) {
            differences.push_back(key + " missing");
        } else if (found->second > 1) {
            differences.push_back(key + " listed " + std::to_string(found->second) + " times");
        } else if (types[key] != type) {
            differences.push_back(key + " of type " + std::to_string(types[key]) + ", not " +
                                  std::to_string(type));
        }
    }
    for (const auto& [key, count] : times) {
        if (!expected.count(key)) differences.push_back(key + " never bound");
    }
    if (differences.empty()) return {};
    std::string text = std::to_string(differences.size()) +
                       (differences.size() == 1 ? " difference: " : " differences: ");
    for (size_t i = 0; i < differences.size() && i < kShownDifferences; ++i) {
        text += (i > 0 ? ", " : "") + differences[i];
    }
    if (differences.size() > kShownDifferences) text += ", ...";
    return text;
}

}  // namespace quorvel::naming::check
