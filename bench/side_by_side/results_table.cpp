#include "bench/side_by_side/results_table.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

namespace quorvel::bench {

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::optional<double> medianRatio(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> ratios;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (b[i] > 0) ratios.push_back(a[i] / b[i]);
    }
    if (ratios.empty()) return std::nullopt;
    return median(ratios);
}

namespace {

std::string number(double value) {
    char text[32];
    if (value >= 1000) {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else if (value >= 10) {
        std::snprintf(text, sizeof text, "%.1f", value);
    } else {
        std::snprintf(text, sizeof text, "%.2f", value);
    }
    return text;
}

// text padded to width characters (UTF-8 characters, not octets), left or
// right aligned.
std::string padded(const std::string& text, size_t width, bool left) {
    size_t characters = 0;
    for (unsigned char octet : text) characters += (octet & 0xC0) != 0x80 ? 1 : 0;
    const std::string fill(width > characters ? width - characters : 0, ' ');
    return left ? text + fill : fill + text;
}

std::string ratio(const std::optional<double>& value) {
    if (!value) return "";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", *value);
    return text;
}

}  // namespace

void ResultsTable::print(std::ostream& out) const {
    constexpr size_t kFigureWidth = 40;
    constexpr size_t kUnitWidth = 8;
    constexpr size_t kValueWidth = 10;
    constexpr size_t kRatioWidth = 9;
    auto line = [&](const std::string& figure, const std::string& unit, const std::string* values,
                    const std::string& toOmniOrb, const std::string& toRaw) {
        out << "| " << padded(figure, kFigureWidth, true) << " | "
            << padded(unit, kUnitWidth, true);
        for (size_t c = 0; c < kClients; ++c) out << " | " << padded(values[c], kValueWidth, false);
        out << " | " << padded(toOmniOrb, kRatioWidth, false) << " | "
            << padded(toRaw, kRatioWidth, false) << " |\n";
    };
    const std::string names[kClients] = {kClientNames[kQuorvel], kClientNames[kOmniOrb],
                                         kClientNames[kRaw]};
    line("figure", "unit", names, "Q/omniORB", "Q/raw");
    const std::string rules[kClients] = {std::string(kValueWidth, '-'),
                                         std::string(kValueWidth, '-'),
                                         std::string(kValueWidth, '-')};
    line(std::string(kFigureWidth, '-'), std::string(kUnitWidth, '-'), rules,
         std::string(kRatioWidth, '-'), std::string(kRatioWidth, '-'));
    for (const FigureRow& row : rows_) {
        std::string cells[kClients];
        bool any = false;
        for (size_t c = 0; c < kClients; ++c) {
            cells[c] = row.values[c].empty() ? "" : number(median(row.values[c]));
            any = any || !row.values[c].empty();
        }
        if (!any) continue;  // a figure this machine cannot count: see the notes
        line(row.figure, row.unit, cells,
             ratio(medianRatio(row.values[kQuorvel], row.values[kOmniOrb])),
             ratio(medianRatio(row.values[kQuorvel], row.values[kRaw])));
    }
    for (const std::string& note : notes_) out << note << "\n";
}

}  // namespace quorvel::bench
