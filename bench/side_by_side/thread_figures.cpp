#include "bench/side_by_side/thread_figures.hpp"

#include "bench/side_by_side/probe_runner.hpp"
#include "bench/side_by_side/process_measures.hpp"
#include "bench/side_by_side/quorvel_client.hpp"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace quorvel::bench {

namespace {

constexpr size_t kQuorvelDefault = 0;
constexpr size_t kOmniOrbVariant = 1;
constexpr size_t kFirstBound = 2;

// A probe may take its setup, the slice and one call's whole deadline; past
// that it hangs.
constexpr int kProbeTimeoutS = kQuorvelDeadlineMs / 1000 + 15;
// The whole section: no probe starts after this.
constexpr uint64_t kSectionBudgetNs = uint64_t{150} * 1000000000;
// Every call ends within its deadline plus this.
constexpr double kDeadlineSlackMs = 100;

std::string threadsText(int threads) {
    return std::to_string(threads) + (threads == 1 ? " thread" : " threads");
}

}  // namespace

ThreadFigures::ThreadFigures(ThreadProbes probes) : probes_(std::move(probes)) {
    for (auto& row : cells_) {
        for (Cell& cell : row) cell.callsPerSecond.resize(static_cast<size_t>(probes_.repetitions));
    }
}

std::string ThreadFigures::variantName(size_t variant) {
    if (variant == kQuorvelDefault) return "Quorvel";
    if (variant == kOmniOrbVariant) return "omniORB";
    return "Quorvel, " + std::to_string(kConnectionBounds[variant - kFirstBound]) +
           " connections per endpoint";
}

std::vector<std::string> ThreadFigures::probeArgs(size_t variant, int threads) const {
    const bool omni = variant == kOmniOrbVariant;
    std::vector<std::string> args{omni ? probes_.omniOrbProbe : probes_.quorvelProbe,
                                  "threads",
                                  omni ? probes_.omniOrbUrl : probes_.quorvelUrl,
                                  probes_.namePrefix,
                                  std::to_string(threads),
                                  std::to_string(probes_.sliceMs)};
    if (variant >= kFirstBound) {
        args.push_back(std::to_string(kConnectionBounds[variant - kFirstBound]));
    }
    return args;
}

void ThreadFigures::runOnce(size_t variant, size_t countIndex, int repetition) {
    Cell& cell = cells_[variant][countIndex];
    const int threads = kThreadCounts[countIndex];
    try {
        std::istringstream out(
            runProbe(probeArgs(variant, threads), STDOUT_FILENO, kProbeTimeoutS));
        long long calls = 0, errors = 0;
        unsigned long long wallNs = 0, longestNs = 0;
        if (!(out >> calls >> wallNs >> longestNs >> errors)) {
            throw std::runtime_error("the probe printed no figures");
        }
        std::string firstError;
        std::getline(out >> std::ws, firstError);
        cell.longestMs = std::max(cell.longestMs, static_cast<double>(longestNs) / 1e6);
        if (errors > 0) {
            throw std::runtime_error(std::to_string(errors) + " of " + std::to_string(threads) +
                                     " threads failed, the first: " + firstError);
        }
        if (calls <= 0 || wallNs == 0) throw std::runtime_error("no call ended");
        cell.callsPerSecond[static_cast<size_t>(repetition)] =
            static_cast<double>(calls) * 1e9 / static_cast<double>(wallNs);
    } catch (const std::exception& e) {
        cell.broken = true;
        cell.problem = variantName(variant) + ", " + threadsText(threads) + ", repetition " +
                       std::to_string(repetition + 1) + ": " + e.what();
        std::cout << "threads: " << cell.problem << "\n";
    }
}

void ThreadFigures::run() {
    const uint64_t start = nowNs();
    for (int rep = 0; rep < probes_.repetitions; ++rep) {
        for (size_t n = 0; n < std::size(kThreadCounts); ++n) {
            for (size_t k = 0; k < kVariants; ++k) {
                const size_t variant = (k + static_cast<size_t>(rep)) % kVariants;
                if (cells_[variant][n].broken) continue;
                if (nowNs() - start > kSectionBudgetNs) {
                    outOfTime_ = true;
                    return;
                }
                runOnce(variant, n, rep);
            }
        }
    }
}

std::pair<std::vector<double>, std::vector<double>> ThreadFigures::paired(size_t a, size_t b,
                                                                          size_t countIndex) const {
    std::pair<std::vector<double>, std::vector<double>> both;
    const Cell& first = cells_[a][countIndex];
    const Cell& second = cells_[b][countIndex];
    for (size_t rep = 0; rep < first.callsPerSecond.size(); ++rep) {
        if (first.callsPerSecond[rep] && second.callsPerSecond[rep]) {
            both.first.push_back(*first.callsPerSecond[rep]);
            both.second.push_back(*second.callsPerSecond[rep]);
        }
    }
    return both;
}

void ThreadFigures::addRows(ResultsTable& table) const {
    for (size_t n = 0; n < std::size(kThreadCounts); ++n) {
        FigureRow row{"resolve calls/s, " + threadsText(kThreadCounts[n]), "calls/s", {}};
        auto [quorvel, omni] = paired(kQuorvelDefault, kOmniOrbVariant, n);
        if (quorvel.empty()) {
            // Quorvel failed here: omniORB's figure alone.
            for (const auto& value : cells_[kOmniOrbVariant][n].callsPerSecond) {
                if (value) omni.push_back(*value);
            }
        }
        row.values[kQuorvel] = std::move(quorvel);
        row.values[kOmniOrb] = std::move(omni);
        table.add(std::move(row));
    }
    // The longest single call of all repetitions, one value per client.
    for (size_t n = 0; n < std::size(kThreadCounts); ++n) {
        FigureRow row{"longest resolve, " + threadsText(kThreadCounts[n]), "ms", {}};
        for (size_t variant : {kQuorvelDefault, kOmniOrbVariant}) {
            const Cell& cell = cells_[variant][n];
            const bool ran = std::any_of(cell.callsPerSecond.begin(), cell.callsPerSecond.end(),
                                         [](const auto& v) { return v.has_value(); });
            if (ran || cell.longestMs > 0) {
                row.values[variant == kQuorvelDefault ? kQuorvel : kOmniOrb].push_back(
                    cell.longestMs);
            }
        }
        table.add(std::move(row));
    }
    // Every Quorvel call of every thread run, all bounds.
    double longest = 0;
    std::string where;
    for (size_t variant = 0; variant < kVariants; ++variant) {
        if (variant == kOmniOrbVariant) continue;
        for (size_t n = 0; n < std::size(kThreadCounts); ++n) {
            if (cells_[variant][n].longestMs > longest) {
                longest = cells_[variant][n].longestMs;
                where = variantName(variant) + ", " + threadsText(kThreadCounts[n]);
            }
        }
    }
    const double limit = kQuorvelDeadlineMs + kDeadlineSlackMs;
    if (where.empty()) {
        table.addNote("Deadline under load: not checked, no Quorvel thread run reported.");
    } else {
        char check[256];
        std::snprintf(check, sizeof check, "%.1f ms (%s)", longest, where.c_str());
        table.addNote(std::string("Deadline under load: ") + (longest <= limit ? "met" : "MISSED") +
                      ": the longest Quorvel call of all thread runs took " + check +
                      "; every call is to end within its deadline, " +
                      std::to_string(kQuorvelDeadlineMs) + " ms, plus " +
                      std::to_string(static_cast<int>(kDeadlineSlackMs)) + " ms.");
    }
    table.addNote(
        "Threads: one ORB and one narrowed context shared by all threads of a probe "
        "process; thread t resolves a name of its own, bound to an object of its own, "
        "and checks it got that object; all start together and call for " +
        std::to_string(probes_.sliceMs) +
        " ms; calls/s = calls / wall time. Above 1.0 in calls/s rows Quorvel is the "
        "faster. omniORB with its defaults; Quorvel with its default bound of "
        "connections per endpoint (the sweep below the table varies it).");
    for (const auto& row : cells_) {
        for (const Cell& cell : row) {
            if (!cell.problem.empty()) table.addNote("Threads FAILED: " + cell.problem);
        }
    }
    if (outOfTime_) {
        table.addNote("Threads: the section ran out of its time budget; later runs were not made.");
    }
}

void ThreadFigures::printBoundSweep(std::ostream& out) const {
    out << "\nQuorvel's bound of connections per endpoint (setOption(10 + n)): resolve calls/s, "
           "median; in brackets the median of Quorvel/omniORB within each repetition.\n";
    constexpr int kThreadsWidth = 8;
    constexpr int kCellWidth = 16;
    std::vector<size_t> columns;
    for (size_t v = kFirstBound; v < kVariants; ++v) columns.push_back(v);
    columns.push_back(kQuorvelDefault);
    columns.push_back(kOmniOrbVariant);
    char text[64];
    out << "| threads ";
    for (size_t v : columns) {
        std::string name = v >= kFirstBound
                               ? "n = " + std::to_string(kConnectionBounds[v - kFirstBound])
                               : std::string();
        if (v == kQuorvelDefault) name = "default";
        if (v == kOmniOrbVariant) name = "omniORB";
        std::snprintf(text, sizeof text, "| %*s ", kCellWidth, name.c_str());
        out << text;
    }
    out << "|\n|" << std::string(kThreadsWidth + 1, '-');
    for (size_t i = 0; i < columns.size(); ++i) out << "|" << std::string(kCellWidth + 2, '-');
    out << "|\n";
    for (size_t n = 0; n < std::size(kThreadCounts); ++n) {
        std::snprintf(text, sizeof text, "| %*d ", kThreadsWidth - 1, kThreadCounts[n]);
        out << text;
        for (size_t v : columns) {
            std::string cellText;
            if (v == kOmniOrbVariant) {
                std::vector<double> all;
                for (const auto& value : cells_[v][n].callsPerSecond) {
                    if (value) all.push_back(*value);
                }
                if (!all.empty()) {
                    std::snprintf(text, sizeof text, "%.0f", median(all));
                    cellText = text;
                }
            } else {
                auto [quorvel, omni] = paired(v, kOmniOrbVariant, n);
                const auto ratio = medianRatio(quorvel, omni);
                if (ratio) {
                    std::snprintf(text, sizeof text, "%.0f (%.2f)", median(quorvel), *ratio);
                    cellText = text;
                } else if (cells_[v][n].broken) {
                    cellText = "failed";
                }
            }
            std::snprintf(text, sizeof text, "| %*s ", kCellWidth, cellText.c_str());
            out << text;
        }
        out << "|\n";
    }
}

}  // namespace quorvel::bench
