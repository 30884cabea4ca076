// Resolves from many threads at once, each client in a probe process of its
// own: one ORB and one narrowed context shared by 1, 4, 16 and 64 threads,
// Quorvel with its default bound of connections per endpoint and with the
// bound at 4, 8, 16 and 64, omniORB as it comes. Each repetition runs every
// client once per thread count, the clients' order rotated.
#pragma once

#include "bench/side_by_side/results_table.hpp"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quorvel::bench {

inline constexpr int kThreadCounts[] = {1, 4, 16, 64};
inline constexpr int kMostThreads = 64;
inline constexpr int kConnectionBounds[] = {4, 8, 16, 64};

struct ThreadProbes {
    std::string quorvelProbe, quorvelUrl;
    std::string omniOrbProbe, omniOrbUrl;
    std::string namePrefix;  // thread t resolves namePrefix<t>
    int repetitions = 7;
    int sliceMs = 250;
};

class ThreadFigures {
public:
    explicit ThreadFigures(ThreadProbes probes);

    // All repetitions. A probe that crashes, hangs or cannot start is noted
    // and its client is not run again at that thread count.
    void run();
    // Per thread count: calls/s of Quorvel (default bound) and omniORB, the
    // longest single call; the deadline check and what failed, as notes.
    void addRows(ResultsTable& table) const;
    // Quorvel's calls/s per bound of connections per endpoint.
    void printBoundSweep(std::ostream& out) const;

private:
    struct Cell {
        // Calls/s per repetition; none where the run failed or was not made.
        std::vector<std::optional<double>> callsPerSecond;
        double longestMs = 0;  // the longest call of all runs that reported
        bool broken = false;   // failed once: not run again
        std::string problem;   // how it failed
    };
    // Quorvel (default), omniORB, then Quorvel at each bound.
    static constexpr size_t kVariants = 2 + std::size(kConnectionBounds);
    static std::string variantName(size_t variant);

    std::vector<std::string> probeArgs(size_t variant, int threads) const;
    void runOnce(size_t variant, size_t countIndex, int repetition);
    // Calls/s of two variants over the repetitions both ran.
    std::pair<std::vector<double>, std::vector<double>> paired(size_t a, size_t b,
                                                               size_t countIndex) const;

    ThreadProbes probes_;
    Cell cells_[kVariants][std::size(kThreadCounts)];
    bool outOfTime_ = false;
};

}  // namespace quorvel::bench
