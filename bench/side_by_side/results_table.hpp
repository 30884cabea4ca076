// The benchmark's table: per figure, the median of each client over the
// repetitions and the medians of the ratios taken within each repetition.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quorvel::bench {

double median(std::vector<double> values);
// Median of a[i] / b[i] over the repetitions both have; none when none.
std::optional<double> medianRatio(const std::vector<double>& a, const std::vector<double>& b);

enum Client : size_t { kQuorvel = 0, kOmniOrb = 1, kRaw = 2, kClients = 3 };
inline constexpr const char* kClientNames[kClients] = {"Quorvel", "omniORB", "raw"};

// One row: a value per client per repetition (empty for a client that
// does not take part), in the unit named.
struct FigureRow {
    std::string figure;
    std::string unit;
    std::vector<double> values[kClients];
};

class ResultsTable {
public:
    void add(FigureRow row) { rows_.push_back(std::move(row)); }
    // A line printed under the table.
    void addNote(std::string line) { notes_.push_back(std::move(line)); }
    void print(std::ostream& out) const;

private:
    std::vector<FigureRow> rows_;
    std::vector<std::string> notes_;
};

}  // namespace quorvel::bench
